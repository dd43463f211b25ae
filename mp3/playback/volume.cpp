// Volume and loudness levelling: measuring a song when it is added, the output volume from
// the slider and the loudness value, the slider's two-step changes, the radio level follower.
#include "state/TForm1.h"

#include "engine.h"
#include "levelling.h"
#include "playback/loudness_measure.h"
#include "playback/playback_state.h"
#include "serial_worker.h"

#include <QListWidget>
#include <QSlider>
#include <QTimer>

// The file is opened and decoded on the measuring worker; the value comes back to the row of
// its song, found by its path, since rows may move or go meanwhile.
void TForm1::lauttest(int row)
{
    if (playlist().laut(row) != QLatin1String("x"))
        return;
    const QString datei = playlist().pfad(row);
    if (!playback_->mess_thread)
        playback_->mess_thread = std::make_unique<SerialWorker>();
    // The worker is cancelled before the window goes (wiedergabe_loslassen). The values pass
    // under the lock; the event that fetches them carries nothing.
    PlaybackState::Messwerte* werte = &playback_->messwerte;
    playback_->mess_thread->post([this, werte, datei] {
        const std::optional<std::int64_t> wert = measureLoudness(datei);
        bool wecken = false;
        {
            const std::lock_guard<std::mutex> lock(werte->mutex);
            wecken = werte->fertig.empty();
            werte->fertig.emplace_back(datei, wert);
        }
        if (wecken)
            QMetaObject::invokeMethod(this, [this] { gemessene_uebernehmen(); }, Qt::QueuedConnection);
    });
}

void TForm1::gemessene_uebernehmen()
{
    std::deque<std::pair<QString, std::optional<std::int64_t>>> fertig;
    {
        const std::lock_guard<std::mutex> lock(playback_->messwerte.mutex);
        fertig.swap(playback_->messwerte.fertig);
    }
    for (const auto& [datei, wert] : fertig)
        laut_gemessen(datei, wert);
}

void TForm1::laut_gemessen(const QString& datei, std::optional<std::int64_t> wert)
{
    const int row = playlist().zeile_von(datei);
    if (row < 0 || playlist().laut(row) != QLatin1String("x"))
        return;  // taken out, or emptied and measured again, meanwhile
    if (wert)
        playlist_laut_setzen(row, QString::number(*wert));
    else
        ungemessen_entfernen(row);
    // A start that waits for a value goes on at once; one with nothing left to wait for ends.
    if (lauttimer->isActive()) {
        if (playlist().vollstaendig(songLB->currentRow()))
            lauttimerTimer();
        else
            lauttimer->stop();
    }
    naechsten_planen();
}

// The song cannot be measured: it is taken out, and the row of the song last started stays
// the same song's.
void TForm1::ungemessen_entfernen(int row)
{
    playlist_zeile_entfernen(row);
    if (row < songindex())
        songindex_setzen(songindex() - 1);
}

void TForm1::lautsetzen() { BASS_SetVolume(levelling::outputVolume(playback_->lautstaerke, playback_->lautwert)); }

void TForm1::volumeTBChange()
{
    playback_->lautstaerke = volumeTB->value();
    if (playback_->spielstatus != Spielstatus::nichts)
        lautsetzen();
    naechsten_planen();  // the next song's volume follows the slider too
}

void TForm1::leisermachen()
{
    if (volumeTB->value() > 2)
        volumeTB->setValue(volumeTB->value() - 2);
}

void TForm1::lautermachen()
{
    if (volumeTB->value() < 99)
        volumeTB->setValue(volumeTB->value() + 2);
}

void TForm1::radioLautTTimer()
{
    const std::uint32_t level = levelling::levelFromWord(BASS_ChannelGetLevel(radiokanal()));
    if (fenster_endet)
        return;
    playback_->radiopegel = levelling::followLevel(playback_->radiopegel, level, playback_->radiolaut_schritte);
    playback_->lautwert = levelling::stationLoudness(playback_->radiopegel);
    lautsetzen();
}

void TForm1::lautstaerke_uebernehmen()
{
    // The slider keeps 20..100; its change event sets lautstaerke when it moves.
    playback_->start_lautstaerke = BASS_GetVolume();
    playback_->lautstaerke = playback_->start_lautstaerke;
    volumeTB->setValue(playback_->start_lautstaerke);
}

void TForm1::radiopegel_verfolgen()
{
    radioLautT->start();
    playback_->radiolaut_schritte = 0;
}
