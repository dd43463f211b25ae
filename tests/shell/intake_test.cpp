// The argument intake: songs and playlist files set into eingabefeldE.
#include "engine.h"
#include "form_fixture.h"
#include "wait.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QUuid>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Stream addresses on a closed local port: a link that is played fails at once.
const QByteArray kA = "http://127.0.0.1:9/a";
const QByteArray kB = "http://127.0.0.1:9/b";

// Creates missing parent folders and replaces an existing file. The path is returned so that a
// call can stand directly inside take().
QString writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

QStringList titles(TForm1& form)
{
    QStringList out;
    for (int i = 0; i < form.sendertitelLB->count(); ++i)
        out.append(form.sendertitelLB->item(i)->text());
    return out;
}

QStringList strings(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* s : list)
        out.append(QString::fromUtf8(s));
    return out;
}

// The form is started in the constructor, so a test can hand over its first text at once.
struct IntakeFixture : FormFixture {
    IntakeFixture() : FormFixture({}, false) { start(); }
    // Sets the text and waits until it is taken in.
    void take(const QString& text)
    {
        form().eingabefeldE->setText(text);
        EXPECT_TRUE(takenIn());
    }
};
}  // namespace

TEST(Intake, PlsLinksAreTitledByTheirTitleLines)
{
    // The expected titles follow three rules. A title is cut at its first equals sign, so
    // "Title2=Zwei=2" gives "Zwei=2"; a link without a title line shows its whole File line; and a
    // title standing before the first File line is ignored.
    struct Case {
        const char* name;
        QByteArray file;
        QStringList addresses;
        QStringList titles;
    } cases[] = {
        {"file and title lines", "[playlist]\r\nFile1=" + kA + "\r\nTitle1=Eins\r\nFile2=" + kB + "\r\nTitle2=Zwei=2\r\n",
         {QString::fromUtf8(kA), QString::fromUtf8(kB)}, strings({"Eins", "Zwei=2"})},
        {"no title line", "File1=" + kA + "\n", {QString::fromUtf8(kA)}, {QString::fromUtf8("File1=" + kA)}},
        {"title before the first file", "Title0=Vorher\nFile1=" + kA + "\nTitle1=Eins\n",
         {QString::fromUtf8(kA)}, strings({"Eins"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntakeFixture f;
        f.take(writeFile(f.dataPath(QStringLiteral("liste.pls")), c.file));
        EXPECT_EQ(f->radioState().senderfileLB, c.addresses);
        EXPECT_EQ(titles(f.form()), c.titles);
        // The first link is selected as well as played, so the list's current row and the address
        // checked below belong together.
        EXPECT_EQ(f->sendertitelLB->currentRow(), 0);
        EXPECT_TRUE(f->senderP->isVisible() || !f->senderP->isHidden());
        // The first link was played, and the window switched to radio mode.
        EXPECT_EQ(f->sender_url(), c.addresses.first());
        EXPECT_TRUE(f->radiomodus());
    }
}

TEST(Intake, M3uLinksAreNamedAfterTheFileAndSongLinesJoinThePlaylist)
{
    IntakeFixture f;
    const QString song = writeFile(f.dataPath(QStringLiteral("musik/lied.mp3")), QByteArray());
    // Mixes comment lines, a blank line, three links and one song. The upper-case HTTP line shows
    // that links are recognised whatever the case of their scheme.
    f.take(writeFile(f.dataPath(QStringLiteral("Sender.Liste.m3u")),
                     "#EXTM3U\r\n#EXTINF:-1,Radio\r\n" + kA + "\r\nstream=" + kB + "\r\n\r\nHTTP://127.0.0.1:9/c?x=1\r\n"
                     + song.toUtf8() + "\r\n"));
    // Where a link line has an equals sign, the part after it is stored: "stream=" is cut off the
    // second link, and the third, ending in "?x=1", gives "1".
    EXPECT_EQ(f->radioState().senderfileLB, strings({"http://127.0.0.1:9/a", "http://127.0.0.1:9/b", "1"}));
    // The name is the file name up to its first dot, "Sender" and not "Sender.Liste". The first
    // link gets it bare, and numbering starts at _0 with the second.
    EXPECT_EQ(titles(f.form()), strings({"Sender", "Sender_0", "Sender_1"}));
    EXPECT_EQ(f->sender_url(), QString::fromUtf8(kA));
    EXPECT_EQ(f->playlist().pfade(), QStringList{song});
}

TEST(Intake, M3uWithOnlySongsOpensAnEmptyLinkPanel)
{
    IntakeFixture f;
    const QString a = writeFile(f.dataPath(QStringLiteral("a.mp3")), QByteArray());
    // The upper-case extension must be accepted like the lower-case one.
    const QString b = writeFile(f.dataPath(QStringLiteral("b.MP3")), QByteArray());
    f.take(writeFile(f.dataPath(QStringLiteral("songs.m3u")), a.toUtf8() + "\n" + b.toUtf8() + "\n"));
    EXPECT_EQ(f->playlist().pfade(), (QStringList{a, b}));
    EXPECT_EQ(f->sendertitelLB->count(), 0);
    // The panel opens for any playlist file that was read, even without links. The radio mode
    // stays off because no link was played.
    EXPECT_FALSE(f->senderP->isHidden());
    EXPECT_FALSE(f->radiomodus());
}

TEST(Intake, TheSamePathTwiceRunsTheIntakeOnce)
{
    IntakeFixture f;
    const QString liste = writeFile(f.dataPath(QStringLiteral("x.pls")), "File1=" + kA + "\n");
    f.take(liste);
    ASSERT_EQ(f->sendertitelLB->count(), 1);
    // Emptied by hand so that a second intake would show itself by filling the list again. Setting
    // a line edit to the text it already holds changes nothing, so none is started.
    f->sendertitelLB->clear();
    f.take(liste);
    EXPECT_EQ(f->sendertitelLB->count(), 0);
}

TEST(Intake, AMissingPlaylistReportsAndKeepsTheLinks)
{
    IntakeFixture f;
    // Leaves one link behind; without it, the check that a failed playlist keeps the old links
    // would prove nothing.
    f.take(writeFile(f.dataPath(QStringLiteral("x.pls")), "File1=" + kA + "\n"));
    f.take(f.dataPath(QStringLiteral("fehlt.pls")));
    EXPECT_EQ(f.errors, QStringList{QStringLiteral("Datei nicht gefunden")});
    EXPECT_EQ(f->radioState().senderfileLB, QStringList{QString::fromUtf8(kA)});
    EXPECT_FALSE(f->senderP->isHidden());
}

// A song directly in the temporary folder leaves the tree where it is; one in a subfolder
// of it moves the tree there.
TEST(Intake, TheTreeFollowsASongUnlessItLiesInTheTemporaryFolder)
{
    // The system's temporary folder is shared with other programs and test runs, so a random name
    // keeps these files from colliding with theirs.
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    const QString direkt = writeFile(QDir::temp().filePath(name + QStringLiteral(".mp3")), QByteArray());
    const QString unter = writeFile(QDir::temp().filePath(name + QStringLiteral("/song.mp3")), QByteArray());
    IntakeFixture f;
    const QString vorher = f->baum_pfad();
    f.take(direkt);
    EXPECT_EQ(f->baum_pfad(), vorher);
    EXPECT_EQ(f->playlist().pfade().value(0), direkt);
    f.take(unter);
    // Compared with the canonical path because the temporary folder may itself be reached through
    // a symbolic link. The playlist, in contrast, keeps the path as it was given.
    EXPECT_EQ(f->baum_pfad(), QFileInfo(unter).canonicalPath());
    EXPECT_EQ(f->playlist().pfade().value(1), unter);
    // These files lie outside the fixture's own folder, so the test removes them itself.
    QFile::remove(direkt);
    QDir(QDir::temp().filePath(name)).removeRecursively();
}

// Only regular files are read as songs or playlists. A FIFO without a writer, an endless
// device, a folder or a socket named like one is passed over at once: the song as one that
// cannot be played (not measured, not playing), the playlist as one that cannot be opened.
TEST(Intake, OnlyRegularFilesAreOpenedAndNothingWaits)
{
    IntakeFixture f;
    // Opening a FIFO for reading normally blocks until someone opens it for writing, which nobody
    // does here. A careless open would hang the test.
    auto fifo = [&](const char* name) {
        const QString path = f.dataPath(QLatin1String(name));
        EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    };
    // A symbolic link to a device whose data never ends, so reading to the end of the file would
    // not return. The check has to look at the link's target, not at the link.
    auto device = [&](const char* name) {
        const QString path = f.dataPath(QLatin1String(name));
        EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        return path;
    };
    auto folder = [&](const char* name) {
        const QString path = f.dataPath(QLatin1String(name));
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    };
    // A socket can be bound only once, so this one descriptor serves a single unixSocket() call.
    // It stays open until the end of the test.
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    auto unixSocket = [&](const char* name) {
        const QString path = f.dataPath(QLatin1String(name));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", QFile::encodeName(path).constData());
        EXPECT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        return path;
    };
    const QStringList songs{fifo("fifo.mp3"), device("zero.mp3"), folder("folder.mp3"), unixSocket("socket.mp3")};
    const QStringList lists{fifo("fifo.m3u"), device("zero.pls"), folder("folder.pls")};

    // Levelling goes first: its measurement takes the songs out again, so the second round starts
    // without them and can show that they now stay. Each step also sets a text different from the
    // one before, as the intake needs a change.
    for (const bool levelling : {true, false}) {
        f->lautanpassenCB->setChecked(levelling);
        for (const QString& song : songs) {
            f->playbackState().spielstatus = Spielstatus::nichts;  // idle: the new song is played at once
            f.take(song);
            // With levelling on the measurement finds it unreadable and takes it out.
            EXPECT_TRUE(waitUntil([&] { return f->playlist().pfade().contains(song) == !levelling; }))
                << song.toStdString();
            // Waited for or not, the song must not be running: staying in the playlist does not
            // mean that it could be opened.
            EXPECT_NE(BASS_ChannelIsActive(f->songkanal()), BASS_ACTIVE_PLAYING) << song.toStdString();
        }
    }
    for (const QString& list : lists) {
        // Cleared for each list, so the comparison sees exactly one message from this file. It
        // differs from the message for a missing file, since these paths do exist.
        f.errors.clear();
        f.take(list);
        EXPECT_EQ(f.errors, QStringList{QStringLiteral("Dateizugriff verweigert")}) << list.toStdString();
    }
    ::close(listening);
}
