// Deleting a playlist song's file from the disk, after the question in the panel loeschP.
// The question remembers the file it names: "ja" deletes that file, even when the playlist
// changed meanwhile.
#include "state/TForm1.h"

#include "file_name.h"
#include "log.h"
#include "playlist/playlist_state.h"
#include "state/shown_text.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cerrno>
#include <cstring>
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
    // A file that a stream still reads can be unlinked; what fails (no right to the folder,
    // a read-only disk, a folder of that name) stays on the disk without a message.
    const QByteArray datei = fileNameBytes(pfad);
    if (!pfad.isEmpty() && unlink(datei.constData()) != 0 && errno != ENOENT) {
        const int fehler = errno;
        qCWarning(mp3Playlist).noquote() << "cannot delete" << pfad << ":" << QString::fromLocal8Bit(std::strerror(fehler));
    }
    const int eintrag = FileList1->findPrefix(name);
    if (eintrag >= 0)
        FileList1->removeEntry(eintrag);
    playlist_->loesch_pfad.clear();
    loeschP->hide();
    songLB->setFocus();
}
