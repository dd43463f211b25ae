// Deleting a song's file after the question in the panel.
#include "playlist_fixture.h"

#include "engine.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// Deletes songs through the panel: loesche(row) shows the question, and a click on jaB or neinB
// answers it. The tests then compare what a deletion touches: the file on disk, the playlist, the
// file list and the song that plays. The playlist row is given when the question is asked, and the
// playlist may change before the answer.
class SongDeletionTest : public PlaylistTest {
protected:
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < f.FileList1->count(); ++i)
            names.append(f.FileList1->name(i));
        return names;
    }
    bool panelShown() const { return f.loeschP->isVisibleTo(f.client); }
};

TEST_F(SongDeletionTest, JaDeletesTheFileNamedInTheQuestionWhileAnotherSongPlays)
{
    startPlayer();
    playlistOf(QStringLiteral("ABCD"), 1);
    f.FileList1->setDirectory(music.path());
    const std::uint32_t playing = f.songkanal();

    f.loesche(3);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(f.loeschL->text(), QStringLiteral("D"));
    EXPECT_EQ(f.focusWidget(), f.neinB);

    // Removing A moves D from row 3 to row 2. A deletion that still went by row number would miss
    // D, so the file must be the one named in the question.
    f.playlistState().zeilen_index = 0;  // the playlist changes while the question is shown
    f.song_aus_listen_entfernen();
    f.jaB->click();

    EXPECT_FALSE(QFile::exists(music.path() + "/D.mp3"));
    for (const char* kept : {"/A.mp3", "/B.mp3", "/C.mp3"})
        EXPECT_TRUE(QFile::exists(music.path() + kept)) << kept;
    EXPECT_EQ(rows(), (QStringList{"B", "C"}));
    // A.mp3 is still listed: taking a row out of the playlist leaves its file alone.
    EXPECT_EQ(listed(), (QStringList{"A.mp3", "B.mp3", "C.mp3"}));
    // B moved from row 1 to row 0 and plays on in the same channel.
    EXPECT_EQ(f.songindex(), 0);
    EXPECT_EQ(f.songkanal(), playing);
    EXPECT_EQ(BASS_ChannelIsActive(f.songkanal()), BASS_ACTIVE_PLAYING);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(f.focusWidget(), f.songLB);
}

// What cannot be deleted (here a folder under a song's name) stays, without a message, and
// costs the song that plays nothing.
TEST_F(SongDeletionTest, AFileThatCannotBeDeletedStaysAndTheSongPlaysOn)
{
    startPlayer();
    playlistOf(QStringLiteral("AB"), 0);
    const QString folder = music.path() + QStringLiteral("/C.mp3");
    ASSERT_TRUE(QDir().mkdir(folder));
    // The row goes straight into the model, with its value after it, so that it is complete like
    // the others.
    f.playlistState().zeilen.anhaengen(folder, QStringLiteral("C"));
    f.playlistState().zeilen.laut_anhaengen(QStringLiteral("30"));
    const std::uint32_t playing = f.songkanal();

    f.loesche(2);
    f.jaB->click();

    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The row leaves the playlist although the folder stays on disk.
    EXPECT_EQ(rows(), (QStringList{"A", "B"}));
    EXPECT_EQ(f.songkanal(), playing);
    EXPECT_EQ(BASS_ChannelIsActive(playing), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(fx.errors.isEmpty()) << fx.errors.join(u'\n').toStdString();
    EXPECT_FALSE(panelShown());
}

TEST_F(SongDeletionTest, TheFirstFileListEntryIsRemovedAndNeinDeletesNothing)
{
    f.playbackState().spielstatus = Spielstatus::song;
    for (const char* name : {"A.mp3", "B.mp3"})
        f.neuen_song_eintragen(song(name));
    f.FileList1->setDirectory(music.path());

    f.loesche(1);
    f.neinB->click();
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(QFile::exists(music.path() + "/B.mp3"));
    EXPECT_EQ(f.songLB->count(), 2);

    // Row 0 is the lower edge: its entry must leave both lists.
    f.loesche(0);
    f.jaB->click();
    EXPECT_FALSE(QFile::exists(music.path() + "/A.mp3"));
    EXPECT_EQ(rows(), QStringList{"B"});
    EXPECT_EQ(listed(), QStringList{"B.mp3"});

    // Only row 0 is left, so 1 lies just past the end; neither call may open the panel.
    f.loesche(1);  // no such row
    f.loesche(-1);
    EXPECT_FALSE(panelShown());
}

}  // namespace
