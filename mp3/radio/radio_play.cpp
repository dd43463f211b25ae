// Playing a station's stream and the watchdog that reconnects it when it stops.
#include "state/TForm1.h"

#include "engine.h"
#include "playback/engine_bridge.h"
#include "radio/radio_state.h"
#include "state/shown_text.h"
#include "error.h"
#include "log.h"
#include "log_text.h"
#include "state/engine_start.h"
#include "state/failure_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <utility>

namespace {
constexpr int kWatching = 3000;
constexpr int kReconnecting = 6000;
}  // namespace

void TForm1::radio_play()
{
    if (!radioT->isActive())
        radioT->start();
    radio_->losgelassen = false;
    radio_verbindung_abbrechen();
    radio_->radio_wartend = engineBridge().connectStation(radio_->sender_url.toUtf8(), BASS_STREAM_STATUS);
}

void TForm1::radio_verbindung_abbrechen()
{
    // Freeing it closes its connection; a result already posted no longer matches.
    engineBridge().freeStream(std::exchange(radio_->radio_wartend, 0));
}

void TForm1::radio_anhalten()
{
    radio_verbindung_abbrechen();
    BASS_ChannelStop(radio_->radiokanal);
}

void TForm1::radio_loslassen()
{
    if (!radioT->isActive() || radio_->losgelassen)
        return;
    radio_->losgelassen = true;
    radio_anhalten();
}

void TForm1::radio_wieder_verbinden()
{
    if (!std::exchange(radio_->losgelassen, false) || !radioT->isActive())
        return;
    radio_play();
}

void TForm1::schlaf_geaendert(bool schlaeft)
{
    // A station's connection does not outlive the sleep: it is let go before and made anew on
    // waking, unless the sound server is missing (its return connects it then). A song goes
    // on where it was by itself.
    if (schlaeft)
        radio_loslassen();
    else if (!tonausgabe_fehlt())
        radio_wieder_verbinden();
}

void TForm1::radio_fehler_melden(const char* was, int fehler)
{
    // Reconnecting repeats a failure every few seconds: it is logged once, until it changes.
    const QString meldung = QStringLiteral("station \"%1\" (%2): %3: %4")
                                .arg(radio_->verbindungsname, radio_->sender_url, QLatin1String(was),
                                     QString::fromStdString(errorDescription(fehler)));
    if (meldung != radio_->gemeldet)
        qCWarning(mp3Radio).noquote() << meldung;
    else
        qCDebug(mp3Radio).noquote() << meldung;
    radio_->gemeldet = meldung;
    ursache_zeigen(fehlertext(fehler));
}

void TForm1::radio_verbunden(std::uint32_t kanal, bool ok, int fehler)
{
    if (kanal == 0 || kanal != radio_->radio_wartend)
        return;  // dropped meanwhile, and already freed
    radio_->radio_wartend = 0;
    if (!ok) {
        engineBridge().freeStream(kanal);
        radio_fehler_melden("cannot connect", fehler);
        // With no station playing the watchdog takes over. One that plays on keeps it
        // quiet: the pick's "verbinde.." would stand for good.
        if (BASS_ChannelIsActive(radio_->radiokanal) == BASS_ACTIVE_PLAYING && SongL->text() == QLatin1String("verbinde.."))
            SongL->setText(withoutBidiControls(QStringLiteral("Verbindungsproblem: ") + radio_->verbindungsname));
        return;
    }
    radio_->gemeldet.clear();
    ursache_zeigen(QString());
    qCDebug(mp3Radio).noquote() << "station" << radio_->verbindungsname << "plays" << radio_->sender_url;
    bitrateL->setText(QStringLiteral("- "));
    radio_->verbindungsversuche = 0;
    radioT->setInterval(kWatching);
    // Accepted and committed in one go: an event let in between (leaving radio mode) would
    // find the new station not yet there and leave it playing without its watchdog.
    // After an engine restart the old handle is stale and these calls do nothing; otherwise
    // the previous stream (also a stalled one) must not play on beside the new one.
    BASS_ChannelStop(radio_->radiokanal);
    engineBridge().freeStream(radio_->radiokanal);
    radio_->radiokanal = kanal;
    // The title line and the media control name the new station from now on; until here the
    // one that played.
    radio_->sendername = radio_->verbindungsname;
    radio_->spielende_url = radio_->sender_url;
    mp3machpause();
    station_abspielen(radio_->radiokanal);
    radio_->verbindungsproblem = false;
    radioLautT->stop();
    if (lautanpassenCB->isChecked()) {
        radiopegel_verfolgen();
    }
}

void TForm1::radioTTimer()
{
    // A connection or a renewal of the engine under way is waited for, as its result decides
    // what the watchdog sees; a station that let its connection go waits to be connected anew.
    if (radio_->radio_wartend != 0 || radio_->losgelassen || radio_->engine_erneuerung)
        return;
    if (radio_->verbindungsproblem) {
        ++radio_->verbindungsversuche;
        bitrateL->setText(QString::number(radio_->verbindungsversuche));
        radio_engine_erneuern();
        return;
    }
    const std::uint32_t aktiv = BASS_ChannelIsActive(radio_->radiokanal);
    if (aktiv != BASS_ACTIVE_PLAYING) {
        const int fehler = BASS_ErrorGetCode();
        radio_->verbindungsproblem = true;
        radioT->setInterval(kReconnecting);
        SongL->setText(withoutBidiControls(QStringLiteral("Verbindungsproblem: ") + radio_->verbindungsname));
        emit zustand_geaendert();
        // A stale handle: the failed connection was reported when it failed.
        if (aktiv == BASS_ACTIVE_STALLED)
            radio_fehler_melden("no data", BASS_ERROR_TIMEOUT);
        else if (aktiv == BASS_ACTIVE_STOPPED && fehler != BASS_ERROR_HANDLE)
            radio_fehler_melden("connection lost", fehler == BASS_OK ? BASS_ERROR_ENDED : fehler);
    }
}

void TForm1::radio_engine_erneuern()
{
    radio_->engine_erneuerung = true;
    EngineStart& start = engine_start();
    connect(&start, &EngineStart::renewed, this, &TForm1::radio_engine_erneuert,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    start.renew(env.soundOutput);
}

namespace {
// The handle names a stream of the engine, of whatever state.
bool streamExists(std::uint32_t kanal)
{
    return kanal != 0 && (BASS_ChannelIsActive(kanal) != BASS_ACTIVE_STOPPED || BASS_ErrorGetCode() != BASS_ERROR_HANDLE);
}
}  // namespace

void TForm1::radio_engine_erneuert()
{
    if (!std::exchange(radio_->engine_erneuerung, false))
        return;
    // Radio mode left, or the window closed, or the station let go meanwhile.
    if (!radioT->isActive() || radio_->losgelassen)
        return;
    // A station picked meanwhile connects or plays on, unless the renewal took its stream.
    if (streamExists(radio_->radio_wartend) || BASS_ChannelIsActive(radio_->radiokanal) == BASS_ACTIVE_PLAYING)
        return;
    radio_play();
}
