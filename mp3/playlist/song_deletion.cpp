// Deleting a playlist song's file from the disk, after the question in the panel loeschP.
// The question remembers the file it names: "ja" deletes that file, even when the playlist
// changed meanwhile.
#include "state/TForm1.h"

#include "engine.h"
#include "file_name.h"
#include "playlist/playlist_state.h"
#include "state/shown_text.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cerrno>
#include <unistd.h>

void TForm1::loesche(int row)
{
    if (row < 0 || row >= playlist_->zeilen.count())
        return;
    playlist_->loesch_index = row;
    playlist_->loesch_pfad = playlist_->zeilen.pfad(row);
    playlist_->loesch_name = songLB->item(row)->text();
    loeschP->show();
    loeschP->raise();
    neinB->setFocus();
    loeschL->setText(withoutBidiControls(playlist_->loesch_name));
}

void TForm1::neinBClick()
{
    loeschP->hide();
    songLB->setFocus();
}

void TForm1::jaBClick()
{
    const QString pfad = playlist_->loesch_pfad;
    const QString name = playlist_->loesch_name + QStringLiteral(".mp3");
    const int row = playlist_->zeilen.zeile_von(pfad);
    if (row >= 0) {
        playlist_->zeilen_index = row;
        song_aus_listen_entfernen();
    }
    const QByteArray datei = fileNameBytes(pfad);
    if (!pfad.isEmpty() && unlink(datei.constData()) != 0 && errno != ENOENT) {
        BASS_Free();
        unlink(datei.constData());
        if (env.soundOutput)
            BASS_Init(-1, 44100, 0, this, nullptr);
    }
    const int eintrag = FileList1->findPrefix(name);
    if (eintrag >= 0)
        FileList1->removeEntry(eintrag);
    playlist_->loesch_pfad.clear();
    loeschP->hide();
    songLB->setFocus();
}
