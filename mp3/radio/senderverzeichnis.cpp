// The station directory in the window: its dialog, made when it is first opened; a result
// plays as a link of the link panel plays, and is added to the station editor's text.
#include "state/TForm1.h"

#include "radio/directory_dialog.h"
#include "radio/radio_state.h"
#include "radio/station_directory.h"
#include "state/wiring.h"

#include <QFrame>

void TForm1::senderverzeichnis_oeffnen()
{
    if (!senderverzeichnisD) {
        senderverzeichnisD = new DirectoryDialog(env.stationDirectoryUrl, QByteArrayLiteral("mp3/" MP3_VERSION), this);
        wire(senderverzeichnisD, &DirectoryDialog::play, this, &TForm1::verzeichnis_sender_spielen);
        wire(senderverzeichnisD, &DirectoryDialog::add, this, &TForm1::verzeichnis_sender_hinzufuegen);
    }
    senderverzeichnisD->open_();
}

void TForm1::verzeichnis_sender_spielen(const DirectoryStation& sender)
{
    radio_->sender_url = sender.address;
    radio_->verbindungsname = sender.name;
    radio_play();
    if (!radiomodus())
        MP3_Radio_umschalten(false);
    senderverzeichnisD->directory().reportPlay(sender.uuid);
}

void TForm1::verzeichnis_sender_hinzufuegen(const DirectoryStation& sender)
{
    // Stations added one after another wait together in the editor until it is saved.
    if (radioPanel->isHidden())
        radioCBDblClick();
    editorzeile_anhaengen(sender.name.toUtf8(), sender.address.toUtf8());
}
