// Song playback and transport: starting the selected song, the Play button, previous and
// next, the position timer that goes on to the next song, the retry while a song is measured.
#include "state/TForm1.h"

#include "engine.h"
#include "error.h"
#include "file_name.h"
#include "log.h"
#include "log_text.h"
#include "playback/engine_bridge.h"
#include "playback/playback_state.h"
#include "state/failure_text.h"
#include "state/pictures.h"
#include "state/shown_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>
#include <unistd.h>
#include <utility>

// The early return also keeps zustand_geaendert quiet: ten ticks on a stopped song announce the
// change once.
void TForm1::playbild_zeigen(const QString& name)
{
    // The position timer shows "start" on every tick while stopped: only a change repaints.
    if (name == playback_->playbild)
        return;
    playback_->playbild = name;
    PlayB->setIcon(bildIcon(name));
    // Read by what a press does now.
    PlayB->setAccessibleName(name == QLatin1String("stop") ? QStringLiteral("Pause") : QStringLiteral("Abspielen"));
    emit zustand_geaendert();
}

// Starts the song of the list's current row, so callers set the row first. What plays now goes on
// until the row, the file and the loudness value have been checked; only then are the radio and
// the old song stopped.
void TForm1::playsong()
{
    SetMasterMuteValue(false);
    const int i = songLB->currentRow();
    if (!playlist().vollstaendig(i))
        return;
    const QString datei = playlist().pfad(i);
    if (access(fileNameBytes(datei).constData(), F_OK) != 0) {
        song_fehler_melden(datei, BASS_ERROR_FILEOPEN);
        return;
    }
    songindex_setzen(i);
    // An "x" is a song not measured yet. lauttimer calls playsong again later, and laut_gemessen
    // does so at once when a value arrives.
    if (playlist().laut(i) == QLatin1String("x")) {
        lauttimer->start();
        return;
    }
    radioT->stop();
    lauttimer->stop();
    radio_anhalten();
    // Set before song_starten, because the output volume is worked out from lautwert before the
    // channel plays.
    playback_->lautwert = strToInt(playlist().laut(i));

    BASS_ChannelStop(playback_->songkanal);
    playback_->bridge->freeStream(playback_->songkanal);
    // The song prepared to follow is already open and decoding.
    playback_->songkanal = naechsten_nehmen(datei);
    if (!playback_->songkanal) {
        playback_->songkanal = BASS_StreamCreateFile(false, fileNameBytes(datei).constData(), 0, 0, BASS_STREAM_AUTOFREE);
        if (!playback_->songkanal) {
            // Read at once, since the BASS calls in song_starten would overwrite the code. The
            // start still runs with handle 0: it makes no sound but shows the title and starts
            // trackTimer, whose tick finds the channel stopped and goes on down the list.
            const int fehler = BASS_ErrorGetCode();
            song_starten(i);
            song_fehler_melden(datei, fehler);
            return;
        }
    }
    ursache_zeigen(QString());
    song_starten(i);
}

void TForm1::song_fehler_melden(const QString& datei, int fehler)
{
    qCWarning(mp3Playback).noquote() << "song" << datei << "does not play:" << QString::fromStdString(errorDescription(fehler));
    ursache_zeigen(fehlertext(fehler));
}

// Expects songkanal and lautwert to be set. Handle 0, left by a failed opening, gives a length and
// a duration of 0.
void TForm1::song_starten(int i)
{
    bass_kanal_play(playback_->songkanal, Spielstatus::song);
    // Its end takes the prepared next song over at once (the position timer would be later).
    if (playback_->ende_sync_kanal != playback_->songkanal && playback_->bridge->watchEnd(playback_->songkanal))
        playback_->ende_sync_kanal = playback_->songkanal;
    playback_->bridge->announceJump(playback_->songkanal, 0);
    const std::uint64_t laenge = BASS_ChannelGetLength(playback_->songkanal);
    // An unknown length becomes 0, which reglerstand checks for before it divides.
    playback_->songlaenge = laenge == BASS_FAILURE64 ? 0 : static_cast<std::uint32_t>(laenge);
    trackTimer->start();

    double sekunden = BASS_ChannelBytes2Seconds(playback_->songkanal, playback_->songlaenge);
    // The negated comparison catches NaN as well as the negative value BASS returns on an error.
    if (!(sekunden > 0) || !std::isfinite(sekunden))
        sekunden = 0;
    playback_->songdauer = static_cast<std::int32_t>(std::nearbyint(sekunden));
    const std::uint64_t dateilaenge = BASS_StreamGetFilePosition(playback_->songkanal, BASS_FILEPOS_END);
    playback_->bitrate_text = bitrate_als_text(dateilaenge == BASS_FAILURE64 ? 0 : dateilaenge, sekunden);
    // Kept so that PlayBClick can put the title back when the song goes on.
    playback_->song_text =
        rechtsb(withoutBidiControls(songLB->item(i)->text()) + QStringLiteral(" [") + zeit_als_text(sekunden) + u']');
    SongL->setText(playback_->song_text);
    traytipp_setzen(playback_->song_text);
    bitrateL->setText(playback_->bitrate_text);
}

void TForm1::bass_kanal_play(std::uint32_t kanal, Spielstatus status)
{
    playback_->spielstatus = status;
    lautsetzen();
    radiozeile_zeigen(titel_aus_tags(BASS_ChannelGetTags(radiokanal(), BASS_TAG_META)));
    // Once per stream: every further sync would show each title once more.
    if (radiokanal() != playback_->titel_sync_kanal && playback_->bridge->watchTitles(radiokanal()))
        playback_->titel_sync_kanal = radiokanal();
    // False plays on from the present position, so a paused song resumes instead of starting over.
    BASS_ChannelPlay(kanal, false);
    playbild_zeigen(QStringLiteral("stop"));
    naechsten_planen();
}

void TForm1::trackTimerTimer()
{
    if (BASS_ChannelIsActive(playback_->songkanal) == BASS_ACTIVE_STOPPED) {
        // Normally taken over when the song's end is heard; this is the timer's own look.
        if (naechsten_uebernehmen())
            return;
        // With the status cleared, vorBClick and rueckBClick do nothing until a song starts again.
        playback_->spielstatus = Spielstatus::nichts;
        playbild_zeigen(QStringLiteral("start"));
        if (songindex() < songLB->count() - 1)
            nextsong();
        return;
    }
    // Comes before the check of schieben, so the following song is prepared even while the slider
    // must not be moved.
    naechsten_vorbereiten();
    if (playback_->schieben)
        return;
    if (const std::optional<int> wert = reglerstand())
        regler_zeigen(*wert);
}

std::optional<int> TForm1::reglerstand() const
{
    const std::uint64_t p = BASS_ChannelGetPosition(playback_->songkanal);
    if (p == BASS_FAILURE64)
        return std::nullopt;
    const std::int64_t pos = static_cast<std::int64_t>(p);
    std::int64_t wert = 0;
    if (playback_->spielstatus == Spielstatus::song) {
        // Multiplied before dividing, and in 64 bits: at byte 5,000,000 of 20,000,000 the product
        // is 5,000,000,000, too large for 32 bits, and the result is 250.
        if (playback_->songlaenge > 0)
            wert = pos * 1000 / std::int64_t{playback_->songlaenge};
    } else if (playback_->schluss_laenge > 0) {
        // Outside a song the place is counted from schluss_start: with a start of 6,000,000 and a
        // length of 2,000,000, position 7,000,000 gives 500. A position before the start turns
        // negative and is raised to the slider's minimum below.
        wert = (pos - std::int64_t{playback_->schluss_start}) * 1000 / std::int64_t{playback_->schluss_laenge};
    }
    return static_cast<int>(std::clamp<std::int64_t>(wert, posTB->minimum(), posTB->maximum()));
}

// A hidden window without a visible tray icon counts as seen, so its slider is set directly.
bool TForm1::fenster_zu_sehen() const { return !isMinimized() && !(isHidden() && TaskBarIcon1 && TaskBarIcon1->isVisible()); }

void TForm1::regler_zeigen(int wert)
{
    // Hidden in the tray or minimised, the slider is not seen: its place waits for the window.
    if (!fenster_zu_sehen()) {
        playback_->regler_wartend = wert;
        return;
    }
    // An older waiting place must go, or fenster_wieder_zu_sehen would move the slider back to it.
    playback_->regler_wartend.reset();
    posTB->setValue(wert);
}

void TForm1::fenster_wieder_zu_sehen()
{
    if (!fenster_zu_sehen() || playback_->schieben)
        return;
    // A song that plays is where it is now; one that stopped meanwhile where the last tick saw it.
    if (trackTimer->isActive()) {
        if (const std::optional<int> wert = reglerstand())
            playback_->regler_wartend = wert;
    }
    if (const std::optional<int> wert = std::exchange(playback_->regler_wartend, std::nullopt))
        posTB->setValue(*wert);
}

void TForm1::PlayBClick()
{
    if (!radiomodus()) {
        SetMasterMuteValue(playback_->stumm);
        radio_anhalten();
        if (BASS_ChannelIsActive(playback_->songkanal) == BASS_ACTIVE_PLAYING) {
            mp3machpause();
            return;
        }
        stumm_schalten(false);
        bass_kanal_play(playback_->songkanal, Spielstatus::song);
        SongL->setText(playback_->song_text);
        traytipp_setzen(playback_->song_text);
        // Needed after a pause, because mp3machpause stopped the timer.
        trackTimer->start();
        return;
    }
    if (BASS_ChannelIsActive(radiokanal()) == BASS_ACTIVE_PLAYING) {
        if (playback_->stumm)
            SetMasterMuteValue(true);
        radioT->stop();
        radio_anhalten();
        playbild_zeigen(QStringLiteral("start"));
        radioLautT->stop();
        return;
    }
    SetMasterMuteValue(false);
    radioT->start();
    radiosenderLBClick();
    if (lautanpassenCB->isChecked())
        radioLautT->start();
    else
        radioLautT->stop();
}

void TForm1::mp3machpause()
{
    BASS_ChannelPause(playback_->songkanal);
    playbild_zeigen(QStringLiteral("start"));
    playback_->spielstatus = Spielstatus::nichts;
    // A tick after this would find the status no longer song, and reglerstand would move the
    // slider away from the place of the pause.
    trackTimer->stop();
    naechsten_planen();
}

// Does nothing on the last row or without a current row (-1). The row is moved first because
// playsong reads it.
void TForm1::nextsong()
{
    const int i = songLB->currentRow();
    if (i >= 0 && i < songLB->count() - 1) {
        songLB->setCurrentRow(i + 1);
        playsong();
    }
}

void TForm1::lastsong()
{
    const int i = songLB->currentRow();
    if (i >= 1) {
        songLB->setCurrentRow(i - 1);
        playsong();
    }
}

void TForm1::vorBClick()
{
    if (playback_->spielstatus == Spielstatus::song)
        nextsong();
}

void TForm1::rueckBClick()
{
    if (playback_->spielstatus == Spielstatus::song)
        lastsong();
}

void TForm1::lauttimerTimer() { playsong(); }

void TForm1::station_abspielen(std::uint32_t kanal)
{
    // A station has no measured value, so it starts from a fixed 20; radioLautTTimer, when it
    // runs, replaces that with a value following the level.
    playback_->lautwert = 20;
    bass_kanal_play(kanal, Spielstatus::radio);
}
