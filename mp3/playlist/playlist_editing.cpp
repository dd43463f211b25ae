// Editing the playlist: emptying it, removing a row and moving a row. The three lists
// songLB, dateinamenLB and LautLB change together.
#include "state/TForm1.h"

#include "engine.h"

#include <QListWidget>

namespace {
// A row whose loudness row is not there yet belongs to a song still being added.
bool rowComplete(const QStringList& lautLB, int row) { return row < lautLB.size(); }
}  // namespace

int TForm1::playlist_zeilen() const { return songLB->count(); }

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
    songLB->clear();
    dateinamenLB.clear();
    LautLB.clear();
    playlist_pfade.clear();
    playlist_zeile_waehlen(-1);
}

void TForm1::leerenBClick()
{
    if (radiomodus) {
        radioCBDblClick();
        return;
    }
    playlist_listen_leeren();
}

void TForm1::song_aus_listen_entfernen()
{
    const int r = zeilen_index;
    if (r < 0 || r >= songLB->count() || !rowComplete(LautLB, r))
        return;
    if (r == songindex)
        nextsong();
    delete songLB->takeItem(r);
    playlist_pfade.remove(dateinamenLB.takeAt(r));
    LautLB.removeAt(r);
    if (songLB->count() == 0) {
        BASS_ChannelStop(songkanal);
        return;
    }
    if (r <= songindex)
        --songindex;
    playlist_zeile_waehlen(songindex);
    if (songindex == songLB->count() - 1 && r > songindex)
        playsong();
}

bool TForm1::zeile_verschieben(int von, int nach)
{
    const int rows = songLB->count();
    if (von < 0 || von >= rows || nach < 0 || nach >= rows)
        return false;
    if (!rowComplete(LautLB, von) || !rowComplete(LautLB, nach))
        return false;
    songLB->insertItem(nach, songLB->takeItem(von));
    dateinamenLB.move(von, nach);
    LautLB.move(von, nach);
    return true;
}
