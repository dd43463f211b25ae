// Adding songs to the playlist: the one adding operation and the routes into it (the file
// list, the button "alle", files dropped on the playlist). An idle player starts the last row.
// Many songs at once are added in slices from the event loop, in turns with the playlists
// being taken in (shell/intake_queue.h).
#include "state/TForm1.h"

#include "file_name.h"
#include "playlist/playlist_state.h"
#include "radio/byte_text.h"
#include "shell/intake_queue.h"

#include <QTimer>
#include <QCheckBox>
#include <QListWidget>

QString TForm1::anzeigename(const QString& pfad)
{
    const QString datei = pfad.mid(pfad.lastIndexOf(u'/') + 1);
    return displayText(fileNameBytes(datei.left(std::max<qsizetype>(0, datei.size() - 4))));
}

// With levelling on the row is "x" until its measured value comes back.
void TForm1::neuen_song_eintragen(const QString& pfad)
{
    if (pfad.isEmpty())
        return;
    PlaylistRows& zeilen = playlist_->zeilen;
    if (!zeilen.enthaelt(pfad)) {
        zeilen.anhaengen(pfad, anzeigename(pfad));
        if (lautanpassenCB->isChecked()) {
            zeilen.laut_anhaengen(QStringLiteral("x"));
            lauttest(int(zeilen.lautwerte().size()) - 1);
        } else {
            zeilen.laut_anhaengen(QStringLiteral("30"));
        }
    }
    neuen_song_starten();
}

// A start that waits for its song's value counts as playing: the songs added meanwhile join
// the list behind it.
void TForm1::neuen_song_starten()
{
    if (spielstatus() != Spielstatus::nichts && spielstatus() != Spielstatus::radio)
        return;
    if (lauttimer->isActive())
        return;
    if (radiomodus())
        dasRadioBClick();
    playlist_zeile_waehlen(songLB->count() - 1);
    playsong();
}

void TForm1::aus_file_list_uebernehmen(int index)
{
    neuen_song_eintragen(baum_pfad() + u'/' + FileList1->name(index));
}

// The songs join the playlist in the order given, a few at a time, once what is being taken
// in before them is done; a window that goes drops the rest.
void TForm1::songs_eintragen(const QStringList& pfade)
{
    if (pfade.isEmpty())
        return;
    QList<TextLine> zeilen;
    zeilen.reserve(pfade.size());
    for (const QString& pfad : pfade)
        zeilen.append(TextLine{fileNameBytes(pfad)});
    IntakeQueue::Reading reading;
    reading.line = [this](const TextLine& zeile) { neuen_song_eintragen(fileNameText(zeile.bytes)); };
    einlesen().take(std::move(zeilen), std::move(reading));
}

// The folder and the names are taken as they are now; the focus and the file list's
// selection are set at once, so that what the user does while the rows come stands.
void TForm1::alle_eintragen(bool fokus_zum_baum)
{
    const QString ordner = baum_pfad();
    QStringList pfade;
    pfade.reserve(FileList1->count());
    for (int i = 0; i < FileList1->count(); ++i)
        pfade.append(ordner + u'/' + FileList1->name(i));
    songs_eintragen(pfade);
    if (fokus_zum_baum)
        ShellTreeView1->setFocus();
    if (FileList1->count() > 0)
        FileList1->setItemIndex(0);
}

void TForm1::FileList1Click()
{
    const int index = FileList1->itemIndex();
    if (index != -1)
        aus_file_list_uebernehmen(index);
}

void TForm1::alleBClick() { alle_eintragen(true); }

void TForm1::DropFileTarget1Drop(const QStringList& namen)
{
    QStringList songs;
    for (const QString& name : namen)
        if (name.toUpper().contains(QLatin1String(".MP3")))
            songs.append(name);
    songs_eintragen(songs);
}

void TForm1::DropFileTarget1_binden()
{
    songLB->setAcceptDrops(true);
    songLB->viewport()->setAcceptDrops(true);
}
