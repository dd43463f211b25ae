// File names that are not UTF-8: their bytes survive the file list, playback, playlist files,
// the hand-off and the settings file.
#include "file_name.h"
#include "playlist_fixture.h"
#include "shell/second_start.h"
#include "sink_capture.h"

#include <QDir>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(FileNameBytes, EveryByteStringComesBackUnchanged)
{
    // A hex escape in C++ takes in every hex digit that follows it, so a new case must not put a
    // letter from a to f or a digit straight after its last byte.
    const QByteArray cases[] = {
        "caf\xe9.mp3",                 // Latin-1
        "M\xe4rz/caf\xe9.mp3",
        "K\xc3\xb6ln",                 // valid UTF-8
        "end\xc3",                     // cut sequence
        "\xc0\xaf overlong",
        "\xed\xa0\x80 surrogate",      // an encoded surrogate is not UTF-8
        "\xf4\x90\x80\x80 too high",
        "\xff\xfe\x80",
        "mixed \xe2\x82\xac and \x80",
    };
    for (const QByteArray& bytes : cases) {
        const QString text = fileNameText(bytes);
        EXPECT_EQ(fileNameBytes(text), bytes) << bytes.toHex().constData();
        // Path operations on the text keep the escaped bytes.
        EXPECT_EQ(fileNameBytes(QDir::cleanPath(QStringLiteral("/a/./") + text)), "/a/" + bytes);
    }
    // The round trip alone would also pass if every byte were escaped; this checks that valid
    // UTF-8 becomes the real characters.
    EXPECT_EQ(fileNameText("K\xc3\xb6ln \xe2\x82\xac"), QStringLiteral("Köln €"));
}

// Writes a copy of a fixture under a path given as bytes.
void copyTo(const QString& fixture, const QByteArray& target)
{
    QFile source(fixturePath(fixture));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray data = source.readAll();
    // Opened by its raw bytes with the system call, so that the name on disk does not depend on
    // the conversion under test.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << target.constData();
    ASSERT_EQ(write(fd, data.constData(), size_t(data.size())), data.size());
    ::close(fd);
}

// Folder and song both have names that are not valid UTF-8, so a path loses bytes if either part
// is converted carelessly. Both exist on disk before the player starts.
class Latin1NamesTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        folderBytes = QFile::encodeName(music.path()) + "/M\xe4rz";
        songBytes = folderBytes + "/caf\xe9.mp3";
        ASSERT_EQ(mkdir(folderBytes.constData(), 0755), 0);
        copyTo(QStringLiteral("steps.mp3"), songBytes);
        startPlayer();
    }

    // Clicks the file list's first entry as a user does.
    void clickFirstFile()
    {
        const QRect row = f.FileList1->rowRect(0);
        QTest::mouseClick(f.FileList1->viewport(), Qt::LeftButton, {}, row.center());
    }

    QByteArray folderBytes;
    QByteArray songBytes;
};

TEST_F(Latin1NamesTest, ASongFromTheFileListPlaysAndItsPathKeepsItsBytes)
{
    // The capture runs before the click, so the song's start cannot be missed.
    testsupport::SinkCapture capture;
    ASSERT_TRUE(capture.start());
    f.show();
    f.baum_pfad_setzen(fileNameText(folderBytes));
    ASSERT_EQ(f.FileList1->count(), 1);
    // The shown name has a readable é, while the path checked below still yields the single byte
    // \xe9: display text and path text are different things.
    EXPECT_EQ(f.FileList1->model()->index(0, 0).data().toString(), QStringLiteral("café.mp3"));
    clickFirstFile();
    ASSERT_EQ(f.playlist().pfade().size(), 1);
    EXPECT_EQ(fileNameBytes(f.playlist().pfade().at(0)), songBytes);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("café")});
    EXPECT_EQ(f.spielstatus(), Spielstatus::song);
    EXPECT_TRUE(waitUntil([&] { return !capture.snapshot().isSilent(); }, 10000)) << "no sound at the sink";
}

TEST_F(Latin1NamesTest, SavingAndLoadingAPlaylistKeepsTheBytes)
{
    f.neuen_song_eintragen(fileNameText(songBytes));
    const QString liste = fileNameText(folderBytes + "/liste.m3u");
    // Answers for the dialog when saving and again when loading, with the same path. It holds
    // liste by reference and so is good only within this test.
    f.playlist_dialog = [&](bool, const QString&, const QString&) { return liste; };
    f.playfileschreiben();
    const int fd = ::open((folderBytes + "/liste.m3u").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    ::close(fd);
    // Read back raw: the file is just the song's path and a CR LF, with no header line.
    EXPECT_EQ(QByteArray(buffer, int(n)), songBytes + "\r\n");
    EXPECT_EQ(fileNameBytes(f.playlistState().playlist_ordner), folderBytes + '/');

    // Emptied first, so that the song found after loading can only come from the file.
    f.leerenBClick();
    f.meldung_zeigen = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    f.playfileladen();
    ASSERT_TRUE(fx.takenIn());
    ASSERT_EQ(f.playlist().pfade().size(), 1);
    EXPECT_EQ(fileNameBytes(f.playlist().pfade().at(0)), songBytes);
}

TEST_F(Latin1NamesTest, AHandedOverSongKeepsItsBytes)
{
    std::atomic<bool> done{false};
    std::optional<int> result;
    // The hand-off waits for an answer from this window, so it runs on a second thread while
    // waitUntil keeps this one handling events. result needs no lock: it is read only after the
    // join.
    std::thread second([&] {
        result = instanztest(f.environment().instanceChannel, fileNameText(songBytes));
        done = true;
    });
    const bool finished = waitUntil([&] { return done.load(); }, 10000);
    // Joined before the ASSERT: returning from the test with a thread still joinable would end the
    // whole process.
    second.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(f.playlist().pfade().size(), 1);
    EXPECT_EQ(fileNameBytes(f.playlist().pfade().at(0)), songBytes);
    EXPECT_EQ(fileNameBytes(f.baum_pfad()), folderBytes);
    EXPECT_EQ(f.spielstatus(), Spielstatus::song);
}

}  // namespace
