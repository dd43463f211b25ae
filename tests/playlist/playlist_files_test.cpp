// Playlist files: saving and loading through the (replaced) dialog, the missing-files report,
// failures.
#include "playlist/playlist_dialogs.h"
#include "playlist_fixture.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>

namespace {

// Saves and loads playlists as real files in the temporary music folder and checks what lands on
// disk, in the list and in the remembered folder and file. SetUp replaces the form's two
// callbacks: a test puts the path the dialog returns into answer, then reads the requests from
// dialogs and the messages from reports. Loaded rows arrive through the event loop, so tests wait
// with fx.takenIn() before they look at them. The last test needs no form and looks at a
// QFileDialog alone.
class PlaylistFilesTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        // The lambda reads answer when the dialog is asked for, so a test can give a save and a
        // later load different paths.
        f.playlist_dialog = [this](bool speichern, const QString& ordner, const QString& datei) {
            dialogs.append({speichern, ordner, datei});
            return answer;
        };
        f.meldung_zeigen = [this](const QString& text) { reports.append(text); };
    }

    QByteArray fileBytes(const QString& path)
    {
        // EXPECT, because a fatal assertion fits only a function that returns void. Without
        // QIODevice::Text the line ends come back byte for byte.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    void writeFile(const QString& path, const QByteArray& bytes)
    {
        // The file closes at the end of this scope, so the bytes are on disk before the caller
        // loads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    struct Dialog {
        bool save;
        QString folder;
        QString file;
    };
    QList<Dialog> dialogs;
    QString answer;  // what the dialog returns; empty: cancelled
    QStringList reports;
};

TEST_F(PlaylistFilesTest, SavingAndLoadingGiveTheSamePathsInTheSameOrder)
{
    f.playbackState().spielstatus = Spielstatus::song;
    // The names are out of alphabetical order and one holds a space, so a sorted list or a line
    // split at blanks would fail the comparison.
    const QStringList paths{song("b.mp3"), song("a.mp3"), song("c d.mp3")};
    for (const QString& p : paths)
        f.neuen_song_eintragen(p);
    f.playlistState().playlist_ordner = QStringLiteral("/start/");
    answer = music.path() + QStringLiteral("/list.m3u");
    f.SLspeichern->trigger();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].folder, QStringLiteral("/start/"));
    EXPECT_EQ(dialogs[0].file, QString());
    // Three paths give three line ends: join puts one between neighbours, and the last line gets
    // its own.
    EXPECT_EQ(fileBytes(answer), (paths.join("\r\n") + "\r\n").toUtf8());
    EXPECT_EQ(f.playlistState().playlist_datei, answer);
    // Saving moves the remembered folder from /start/ to that of the chosen file, with a slash at
    // the end; the next dialog opens there.
    EXPECT_EQ(f.playlistState().playlist_ordner, music.path() + u'/');

    // The list is emptied so that the rows checked below can come only from the file. The
    // remembered file name survives this, as dialogs[1].file shows.
    f.leerenBClick();
    f.SLladen->trigger();
    ASSERT_TRUE(fx.takenIn());
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_FALSE(dialogs[1].save);
    EXPECT_EQ(dialogs[1].folder, music.path() + u'/');
    EXPECT_EQ(dialogs[1].file, answer);
    EXPECT_EQ(f.playlist().pfade(), paths);
    EXPECT_EQ(rows(), (QStringList{"b", "a", "c d"}));
    EXPECT_EQ(f.playlist().lautwerte(), (QStringList{"30", "30", "30"}));
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(fx.errors.isEmpty());
}

TEST_F(PlaylistFilesTest, AnEmptyPlaylistSavesAnEmptyFileThatLoadsNothing)
{
    answer = music.path() + QStringLiteral("/empty.m3u");
    f.playfileschreiben();
    // No rows means no line end either: the file has zero bytes.
    EXPECT_EQ(fileBytes(answer), QByteArray());
    f.playfileladen();
    ASSERT_TRUE(fx.takenIn());
    EXPECT_EQ(f.songLB->count(), 0);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(PlaylistFilesTest, LinesWhoseFilesCannotBeOpenedAreReported)
{
    f.playbackState().spielstatus = Spielstatus::song;
    const QString a = song("a.mp3"), b = song("b.mp3"), c = song("c.mp3");
    f.neuen_song_eintragen(a);
    answer = music.path() + QStringLiteral("/ext.m3u");
    // Loading adds to the row a. The line a is a duplicate and the blank line is passed over, b
    // and the relative c.mp3 join, and the second b is a duplicate again. The two # lines,
    // /nowhere/x.mp3 and the music folder itself cannot be opened as files.
    writeFile(answer, "#EXTM3U\r\n" + a.toUtf8() + "\r\n/nowhere/x.mp3\n\n" + b.toUtf8()
                          + "\r\n" + music.path().toUtf8() + "\r\nc.mp3\r\n#EXTINF:1,b\r\n" + b.toUtf8());
    f.playfileladen();
    ASSERT_TRUE(fx.takenIn());
    EXPECT_EQ(f.playlist().pfade(), (QStringList{a, b, c}));  // a relative line names a file beside the list
    // The whole load gives one report with the four lines in file order, not a report for each.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], QStringLiteral("nicht (mehr) gefunden:\r\r#EXTM3U\r/nowhere/x.mp3\r") + music.path()
                              + QStringLiteral("\r#EXTINF:1,b\r"));
}

TEST_F(PlaylistFilesTest, CancellingChangesNothing)
{
    const QString existing = music.path() + QStringLiteral("/keep.m3u");
    writeFile(existing, "old\r\n");
    f.playbackState().spielstatus = Spielstatus::song;
    f.neuen_song_eintragen(song("a.mp3"));
    f.playlistState().playlist_ordner = music.path() + u'/';
    f.playlistState().playlist_datei = existing;
    answer.clear();
    f.playfileschreiben();
    f.playfileladen();
    // Both dialogs were asked, so the unchanged state below comes from the empty answer and not
    // from a call that ended earlier.
    EXPECT_EQ(dialogs.size(), 2);
    EXPECT_EQ(fileBytes(existing), QByteArray("old\r\n"));
    EXPECT_EQ(f.playlistState().playlist_datei, existing);
    EXPECT_EQ(f.songLB->count(), 1);
    EXPECT_TRUE(fx.errors.isEmpty());
}

TEST_F(PlaylistFilesTest, FilesThatCannotBeOpenedOrWrittenShowTheFileError)
{
    answer = music.path() + QStringLiteral("/missing.m3u");
    f.SLladen->trigger();
    ASSERT_TRUE(fx.takenIn());
    answer = music.path() + QStringLiteral("/no folder/list.m3u");
    f.SLspeichern->trigger();
    EXPECT_EQ(fx.errors, (QStringList{"Datei nicht gefunden", "Datei nicht gefunden"}));
    // The path chosen for saving is remembered although the file could not be written.
    EXPECT_EQ(f.playlistState().playlist_datei, answer);
    EXPECT_EQ(f.songLB->count(), 0);
}

TEST_F(PlaylistFilesTest, LoadingIntoAnIdlePlayerStartsTheFirstNewSong)
{
    startPlayer();
    answer = music.path() + QStringLiteral("/list.m3u");
    writeFile(answer, song("x.mp3").toUtf8() + "\r\n" + song("y.mp3").toUtf8() + "\r\n");
    f.playfileladen();
    ASSERT_TRUE(fx.takenIn());
    EXPECT_EQ(f.spielstatus(), Spielstatus::song);
    // x starts because the player is idle; y then only joins behind it.
    EXPECT_EQ(f.songindex(), 0);
    EXPECT_EQ(rows(), (QStringList{"x", "y"}));
}

TEST_F(PlaylistFilesTest, RelativeLinesAreStoredAsCleanAbsolutePaths)
{
    f.playbackState().spielstatus = Spielstatus::song;
    // B has to exist for A/B/../charlie.mp3 to name a real file before the path is cleaned.
    ASSERT_TRUE(QDir(music.path()).mkpath(QStringLiteral("A/B")));
    const QString charlie = music.path() + QStringLiteral("/A/charlie.mp3");
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("steps.mp3")), charlie));
    answer = music.path() + QStringLiteral("/list.m3u");
    // Three spellings of one file. Cleaned, they are the same path, so the duplicate test leaves
    // one row.
    writeFile(answer, "A/./charlie.mp3\r\nA/B/../charlie.mp3\r\n./A//charlie.mp3\r\n");
    f.playfileladen();
    ASSERT_TRUE(fx.takenIn());
    EXPECT_EQ(f.playlist().pfade(), QStringList{charlie});
    f.neuen_song_eintragen(charlie);  // the same file from the file list
    EXPECT_EQ(f.playlist().pfade(), QStringList{charlie});
    EXPECT_TRUE(reports.isEmpty());
}

TEST(PlaylistDialogs, GermanTitlesAndAccessKeysInsteadOfAmpersands)
{
    for (const bool save : {false, true}) {
        QFileDialog dialog;
        setUpPlaylistDialog(dialog, save, QDir::tempPath(), QString());
        EXPECT_EQ(dialog.windowTitle(), save ? QStringLiteral("Playliste speichern") : QStringLiteral("Playliste laden"));
        int marked = 0;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->text().contains(u'&'))
                continue;
            ++marked;
            // A label shows "&" as the underlined access key only when it has a buddy.
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        }
        // The count keeps the loop from passing on a dialog in which no label is marked.
        EXPECT_EQ(marked, 2);  // "&suchen in..", "Datei &Name"
    }
}

}  // namespace
