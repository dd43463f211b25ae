// Adding songs to the playlist: the one adding operation and the routes into it (the file
// list, the button "alle", files dropped on the playlist). An idle player starts the last row.
#include "state/TForm1.h"

#include "file_name.h"
#include "playlist/playlist_state.h"
#include "radio/byte_text.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QListWidget>

QString TForm1::anzeigename(const QString& pfad)
{
    const QString datei = pfad.mid(pfad.lastIndexOf(u'/') + 1);
    return displayText(fileNameBytes(datei.left(std::max<qsizetype>(0, datei.size() - 4))));
}

void TForm1::neuen_song_eintragen(const QString& pfad, bool ereignisse)
{
    if (pfad.isEmpty())
        return;
    PlaylistRows& zeilen = playlist_->zeilen;
    if (!zeilen.enthaelt(pfad)) {
        zeilen.anhaengen(pfad, anzeigename(pfad));
        if (ereignisse)
            neue_zeile_zeigen();
        if (lautanpassenCB->isChecked()) {
            zeilen.laut_anhaengen(QStringLiteral("x"));
            lauttest(int(zeilen.lautwerte().size()) - 1);
        } else {
            zeilen.laut_anhaengen(QStringLiteral("30"));
        }
    }
    neuen_song_starten();
}

// Lets pending events run once. The list itself is redrawn at most once a frame: a bulk add
// of thousands of songs would otherwise spend its time repainting the list for every row.
void TForm1::neue_zeile_zeigen()
{
    constexpr int kFrameMs = 16;
    const bool zeichnen = !playlist_->playlist_gezeichnet.isValid() || playlist_->playlist_gezeichnet.elapsed() >= kFrameMs
                          || lautanpassenCB->isChecked();
    if (!zeichnen)
        songLB->setUpdatesEnabled(false);
    QCoreApplication::processEvents();
    if (zeichnen)
        playlist_->playlist_gezeichnet.start();
    else
        songLB->setUpdatesEnabled(true);
}

void TForm1::neuen_song_starten()
{
    if (spielstatus() != Spielstatus::nichts && spielstatus() != Spielstatus::radio)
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

void TForm1::alle_eintragen(bool fokus_zum_baum)
{
    const QString ordner = baum_pfad();
    QStringList namen;
    for (int i = 0; i < FileList1->count(); ++i)
        namen.append(FileList1->name(i));
    for (const QString& name : namen)
        neuen_song_eintragen(ordner + u'/' + name);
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
    for (const QString& name : namen)
        if (name.toUpper().contains(QLatin1String(".MP3")))
            neuen_song_eintragen(name);
}

void TForm1::DropFileTarget1_binden()
{
    songLB->setAcceptDrops(true);
    songLB->viewport()->setAcceptDrops(true);
}
