// Playing a station's stream and the watchdog that reconnects it when it stops.
#include "state/TForm1.h"

#include "engine.h"
#include "state/shown_text.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

namespace {
constexpr int kWatching = 3000;
constexpr int kReconnecting = 6000;
}  // namespace

void TForm1::radio_play()
{
    if (!radioT->isActive())
        radioT->start();
    const QByteArray adresse = sender_url.toUtf8();
    const std::uint32_t kanal = BASS_StreamCreateURL(adresse.constData(), 0, BASS_STREAM_STATUS, nullptr, nullptr);
    if (kanal == 0)
        return;
    bitrateL->setText(QStringLiteral("- "));
    verbindungsversuche = 0;
    radioT->setInterval(kWatching);
    QCoreApplication::processEvents();
    // After an engine restart the old handle is stale and these calls do nothing; otherwise
    // the previous stream (also a stalled one) must not play on beside the new one.
    BASS_ChannelStop(radiokanal);
    BASS_StreamFree(radiokanal);
    radiokanal = kanal;
    mp3machpause();
    lautwert = 20;
    bass_kanal_play(radiokanal, 2);
    verbindungsproblem = false;
    radioLautT->stop();
    if (lautanpassenCB->isChecked()) {
        radioLautT->start();
        radiolaut_schritte = 0;
    }
}

void TForm1::radioTTimer()
{
    if (verbindungsproblem) {
        ++verbindungsversuche;
        bitrateL->setText(QString::number(verbindungsversuche));
        BASS_Free();
        if (env.soundOutput)
            BASS_Init(-1, 44100, 0, this, nullptr);
        radio_play();
        return;
    }
    if (BASS_ChannelIsActive(radiokanal) != BASS_ACTIVE_PLAYING) {
        verbindungsproblem = true;
        radioT->setInterval(kReconnecting);
        SongL->setText(withoutBidiControls(QStringLiteral("Verbindungsproblem: ") + sendername));
    }
}
