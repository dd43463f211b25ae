// Editing the playlist: emptying it, removing a row and moving a row, and what the playlist
// offers the other parts of the player. Its rows change only through PlaylistRows.
#include "state/TForm1.h"

#include "engine.h"
#include "playlist/playlist_state.h"

#include <QListWidget>

// Any row outside the list, such as -1, means no selection; callers can pass an index that has
// become invalid.
void TForm1::playlist_zeile_waehlen(int row)
{
    if (row < 0 || row >= songLB->count()) {
        songLB->setCurrentRow(-1);
        songLB->clearSelection();
        return;
    }
    songLB->setCurrentRow(row);
}

void TForm1::playlist_listen_leeren()
{
    playlist_->zeilen.leeren();
    playlist_zeile_waehlen(-1);
}

void TForm1::leerenBClick()
{
    // In radio mode the button acts on the radio instead and the playlist rows stay.
    if (radiomodus()) {
        radioCBDblClick();
        return;
    }
    playlist_listen_leeren();
}

void TForm1::song_aus_listen_entfernen()
{
    const int r = playlist_->zeilen_index;
    // Refuses negative rows and a row whose song is still being added.
    if (!playlist_->zeilen.vollstaendig(r) || r >= songLB->count())
        return;
    // The next song is chosen while the row still exists, so the indices nextsong() sees are those
    // before the removal.
    if (r == playlist_->songindex)
        nextsong();
    playlist_->zeilen.entfernen(r);
    if (songLB->count() == 0) {
        BASS_ChannelStop(songkanal());
        return;
    }
    // Rows below the removed one move up by one: with songindex 4, removing row 2 makes it 3, and
    // removing row 6 leaves it at 4.
    if (r <= playlist_->songindex)
        --playlist_->songindex;
    playlist_zeile_waehlen(playlist_->songindex);
    if (playlist_->songindex == songLB->count() - 1 && r > playlist_->songindex)
        playsong();
}

bool TForm1::zeile_verschieben(int von, int nach)
{
    return playlist_->zeilen.verschieben(von, nach);
}

const PlaylistRows& TForm1::playlist() const { return playlist_->zeilen; }

int TForm1::songindex() const { return playlist_->songindex; }

// Takes the row unchecked.
void TForm1::songindex_setzen(int row) { playlist_->songindex = row; }

void TForm1::playlist_laut_setzen(int row, const QString& wert) { playlist_->zeilen.laut_setzen(row, wert); }

// Removes the row only; unlike song_aus_listen_entfernen(), it changes neither songindex nor what
// is playing.
void TForm1::playlist_zeile_entfernen(int row) { playlist_->zeilen.entfernen(row); }
