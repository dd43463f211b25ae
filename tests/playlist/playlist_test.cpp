// The playlist model: adding with the duplicate test and display names, the start of an idle
// player, removal with songindex, emptying, keys, dropped files.
#include "playlist_fixture.h"

#include "engine.h"

#include <QDropEvent>
#include <QFrame>
#include <QMimeData>
#include <QUrl>

namespace {

// Checks the playlist at three levels: the display name as a static function, PlaylistRows with a
// bare QListWidget, and the whole form through the fixture. The form tests depend on the player's
// state: while the status is song, added songs only queue, and an idle player starts one at once.
// A removal takes two steps, first zeilen_index and then song_aus_listen_entfernen. Afterwards the
// shown rows, paths and values must still match, and songindex must fit the song that plays.
TEST(DisplayName, IsTheFileNameWithoutItsLastFourCharacters)
{
    // The cut goes by count, not by extension: song.flac loses "flac" and keeps its dot, and a
    // name of four characters or fewer becomes empty.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/Music/Artist - Title.mp3", "Artist - Title"},
        {"/x/song.flac", "song."},
        {"/x/abcd", ""},
        {"/x/abc", ""},
        {"/x/a:b.mp3", "a:b"},
        {"//song.mp3", "song"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TForm1::anzeigename(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

// The shown rows, the paths, the values and the duplicate test's set change together, and a
// row still being added (no value yet) can be removed but not moved.
TEST(PlaylistRows, TheListsAndThePathSetChangeTogether)
{
    // Declared before rows, so the widget outlives the object that shows its entries in it.
    QListWidget list;
    PlaylistRows rows;
    rows.anzeigen_in(&list);
    const auto agree = [&](const QStringList& paths, const QStringList& values) {
        QStringList shown;
        for (int i = 0; i < list.count(); ++i)
            shown.append(list.item(i)->text());
        // Asking for all four paths finds one left behind in the set after a removal as well as
        // one that is missing.
        for (const QString p : {"/a", "/b", "/c", "/d"})
            EXPECT_EQ(rows.enthaelt(p), paths.contains(p)) << p.toStdString();
        EXPECT_EQ(rows.pfade(), paths);
        EXPECT_EQ(rows.lautwerte(), values);
        // The names are the paths without the slash. replaceInStrings changes its list in place,
        // so it works on a copy.
        EXPECT_EQ(shown, QStringList(paths).replaceInStrings("/", ""));
    };
    // A row is added in two steps, path and name first, value second. The value is the capital of
    // the name, so a value that ends up at another row is noticed.
    for (const QString p : {"/a", "/b", "/c"}) {
        rows.anhaengen(p, p.mid(1));
        rows.laut_anhaengen(p.mid(1).toUpper());
    }
    // The second number is the row's place after the move: a leaves row 0, b and c move up, and a
    // ends in row 2.
    EXPECT_TRUE(rows.verschieben(0, 2));
    agree({"/b", "/c", "/a"}, {"B", "C", "A"});
    rows.entfernen(1);
    agree({"/b", "/a"}, {"B", "A"});

    // Without laut_anhaengen there are now three paths and two values, so row 2 is incomplete. It
    // can be neither the source nor the target of a move.
    rows.anhaengen(QStringLiteral("/d"), QStringLiteral("d"));
    EXPECT_FALSE(rows.vollstaendig(2));
    EXPECT_FALSE(rows.verschieben(2, 0));
    EXPECT_FALSE(rows.verschieben(0, 2));
    agree({"/b", "/a", "/d"}, {"B", "A"});
    rows.entfernen(2);
    agree({"/b", "/a"}, {"B", "A"});

    rows.laut_setzen(1, QStringLiteral("41"));
    // There is no row 5, so nothing is removed; only the value set just before differs.
    rows.entfernen(5);
    agree({"/b", "/a"}, {"B", "41"});
    rows.leeren();
    agree({}, {});
}

TEST_F(PlaylistTest, DuplicatesAreRefusedByExactComparison)
{
    f.playbackState().spielstatus = Spielstatus::song;  // a song plays: added songs only join the list
    f.neuen_song_eintragen(QStringLiteral("/Music/a.mp3"));
    f.neuen_song_eintragen(QStringLiteral("/Music/a.mp3"));
    f.neuen_song_eintragen(QStringLiteral("/music/a.mp3"));
    f.neuen_song_eintragen(QStringLiteral("/Music/A.mp3"));
    // An empty path adds no row.
    f.neuen_song_eintragen(QString());
    EXPECT_EQ(f.playlist().pfade(), (QStringList{"/Music/a.mp3", "/music/a.mp3", "/Music/A.mp3"}));
    // Two rows may show the same name, because only the full path counts as a duplicate.
    EXPECT_EQ(rows(), (QStringList{"a", "a", "A"}));
    EXPECT_EQ(f.playlist().lautwerte(), (QStringList{"30", "30", "30"}));

    // The test stays exact after removals, emptying and a row the levelling takes out.
    f.playlistState().zeilen_index = 0;
    // Removing row 0 also frees its path, so the same song can join again, now as the last row.
    f.song_aus_listen_entfernen();
    f.neuen_song_eintragen(QStringLiteral("/Music/a.mp3"));
    EXPECT_EQ(f.playlist().pfade(), (QStringList{"/music/a.mp3", "/Music/A.mp3", "/Music/a.mp3"}));
    // Row 2 is the song just added again. Were its path still in the set, the next call would be
    // refused and two rows would remain.
    f.playlist_zeile_entfernen(2);
    f.neuen_song_eintragen(QStringLiteral("/Music/a.mp3"));
    EXPECT_EQ(f.playlist().pfade().size(), 3);
    f.leerenBClick();
    f.neuen_song_eintragen(QStringLiteral("/music/a.mp3"));
    EXPECT_EQ(f.playlist().pfade(), QStringList{"/music/a.mp3"});
}

TEST_F(PlaylistTest, IdlePlayerStartsTheFirstOfSeveralAddedSongs)
{
    startPlayer();
    // A starts at once, and B and C find a song playing and only queue.
    f.DropFileTarget1Drop({song("A.mp3"), song("B.mp3"), song("C.mp3")});
    ASSERT_TRUE(fx.takenIn());
    EXPECT_EQ(rows(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(f.spielstatus(), Spielstatus::song);
    EXPECT_EQ(f.songindex(), 0);
    EXPECT_EQ(f.songLB->currentRow(), 0);

    // Offering a duplicate while idle starts the song in the last row.
    f.mp3machpause();
    f.neuen_song_eintragen(song("A.mp3"));
    EXPECT_EQ(f.songLB->count(), 3);
    // No row was added, so the last row is still 2: C plays although A was offered.
    EXPECT_EQ(f.songindex(), 2);
    EXPECT_EQ(f.spielstatus(), Spielstatus::song);
}

TEST_F(PlaylistTest, EmptyingLeavesTheSongPlayingAndLaterSongsQueued)
{
    startPlayer();
    playlistOf(QStringLiteral("AB"), 1);
    f.leerenBClick();
    EXPECT_TRUE(rows().isEmpty() && f.playlist().pfade().isEmpty() && f.playlist().lautwerte().isEmpty());
    EXPECT_EQ(f.songLB->currentRow(), -1);
    // songindex stays at 1 although no row is left. C then joins as row 0 without starting and
    // without changing it.
    EXPECT_EQ(f.songindex(), 1);
    EXPECT_EQ(BASS_ChannelIsActive(f.songkanal()), BASS_ACTIVE_PLAYING);
    f.neuen_song_eintragen(song("C.mp3"));
    EXPECT_EQ(f.songindex(), 1);
    EXPECT_EQ(f.spielstatus(), Spielstatus::song);
}

TEST_F(PlaylistTest, EmptyingInRadioModeOpensTheStationEditor)
{
    startPlayer();
    // With this status A only joins the list and does not start.
    f.playbackState().spielstatus = Spielstatus::song;
    f.neuen_song_eintragen(song("A.mp3"));
    f.radioState().radiomodus = true;
    f.leerenBClick();
    EXPECT_TRUE(f.radioPanel->isVisibleTo(f.client));
    // In radio mode the same button leaves the playlist as it was.
    EXPECT_EQ(rows(), QStringList{"A"});
}

// One removal from the rows A, B and C. The row to remove may lie outside the list (-1 or 3), and
// then nothing may change.
struct Removal {
    int playing;
    int removed;
    QStringList rowsAfter;
    // Also the row that must be selected afterwards.
    int songindexAfter;
    bool newStream;  // a song (re)started
};

TEST_F(PlaylistTest, RemovingRowsAdjustsSongindexAndStartsTheRightSong)
{
    startPlayer();
    // In the first case B plays and goes, C moves up to row 1, and songindex stays 1 with a new
    // stream. In the fourth C plays and A goes, so songindex falls from 2 to 1 while the stream
    // runs on.
    const Removal cases[] = {
        {1, 1, {"A", "C"}, 1, true},   // the current song: the next one starts
        {1, 2, {"A", "B"}, 1, true},   // the last row after the current one: it starts again
        {2, 2, {"A", "B"}, 1, true},   // the current song in the last row: the one before starts
        {2, 0, {"B", "C"}, 1, false},  // a row before the current song
        {0, 1, {"A", "C"}, 0, false},  // a row after it, not the last
        {1, -1, {"A", "B", "C"}, 1, false},
        {1, 3, {"A", "B", "C"}, 1, false},
    };
    for (const Removal& c : cases) {
        SCOPED_TRACE(testing::Message() << "playing " << c.playing << ", removing " << c.removed);
        f.leerenBClick();
        playlistOf(QStringLiteral("ABC"), c.playing);
        // A restarted song gets a new channel handle, so comparing handles tells a restart from a
        // song that played on.
        const std::uint32_t before = f.songkanal();
        f.playlistState().zeilen_index = c.removed;
        f.song_aus_listen_entfernen();
        EXPECT_EQ(rows(), c.rowsAfter);
        EXPECT_EQ(f.playlist().pfade().size(), c.rowsAfter.size());
        EXPECT_EQ(f.playlist().lautwerte().size(), c.rowsAfter.size());
        EXPECT_EQ(f.songindex(), c.songindexAfter);
        EXPECT_EQ(f.songLB->currentRow(), c.songindexAfter);
        EXPECT_EQ(f.songkanal() != before, c.newStream);
        EXPECT_EQ(BASS_ChannelIsActive(f.songkanal()), BASS_ACTIVE_PLAYING);
    }
}

TEST_F(PlaylistTest, RemovingTheOnlyRowStopsTheSong)
{
    startPlayer();
    playlistOf(QStringLiteral("A"), 0);
    f.playlistState().zeilen_index = 0;
    f.song_aus_listen_entfernen();
    EXPECT_EQ(f.songLB->count(), 0);
    // With no row left songindex is 0, which here names no song.
    EXPECT_EQ(f.songindex(), 0);
    EXPECT_NE(BASS_ChannelIsActive(f.songkanal()), BASS_ACTIVE_PLAYING);
}

TEST_F(PlaylistTest, KeysOnThePlaylist)
{
    startPlayer();
    playlistOf(QStringLiteral("ABC"), 0);
    f.show();
    f.songLB->setFocus();
    // Right plays the next row, so songindex moves along with the selection.
    QTest::keyClick(f.songLB, Qt::Key_Right);
    EXPECT_EQ(f.songindex(), 1);
    EXPECT_EQ(f.songLB->currentRow(), 1);
    QTest::keyClick(f.songLB, Qt::Key_Up);  // the list's own key: selects without playing
    EXPECT_EQ(f.songLB->currentRow(), 0);
    EXPECT_EQ(f.songindex(), 1);
    // Return plays the row that Up has only selected.
    QTest::keyClick(f.songLB, Qt::Key_Return);
    EXPECT_EQ(f.songindex(), 0);
    QTest::keyClick(f.songLB, Qt::Key_Left);
    EXPECT_EQ(f.focusWidget(), f.FileList1);
}

TEST_F(PlaylistTest, DroppedMp3FilesAreAddedOthersSkipped)
{
    startPlayer();
    f.playbackState().spielstatus = Spielstatus::song;
    QMimeData mime;
    // B.MP3 shows that the extension may be in capitals. The web address ends in .mp3 too, but is
    // no local file and is skipped.
    mime.setUrls({QUrl::fromLocalFile(song("A.mp3")), QUrl::fromLocalFile(music.path() + "/notes.txt"),
                  QUrl::fromLocalFile(song("B.MP3")), QUrl(QStringLiteral("http://127.0.0.1/x.mp3"))});
    QWidget* target = f.songLB->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    ASSERT_TRUE(fx.takenIn());
    // song() returns the path of an existing file without copying again, so it can be used for the
    // expected list.
    EXPECT_EQ(f.playlist().pfade(), (QStringList{song("A.mp3"), song("B.MP3")}));
}

}  // namespace
