// Song playback and transport: starting the selected song, the Play button, previous and
// next, the position timer that goes on to the next song, the retry while a song is measured.
#include "state/TForm1.h"

#include "engine.h"
#include "error.h"
#include "file_name.h"
#include "state/pictures.h"
#include "state/shown_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <unistd.h>

void TForm1::playbild_zeigen(const QString& name)
{
    // The position timer shows "start" on every tick while stopped: only a change repaints.
    if (name == playbild)
        return;
    playbild = name;
    PlayB->setIcon(bildIcon(name));
}

void TForm1::playsong()
{
    SetMasterMuteValue(false);
    const int i = songLB->currentRow();
    if (i < 0 || i >= dateinamenLB.size() || i >= LautLB.size())
        return;
    const QString datei = dateinamenLB.at(i);
    if (access(fileNameBytes(datei).constData(), F_OK) != 0)
        return;
    songindex = i;
    if (LautLB.at(i) == QLatin1String("x")) {
        lauttimer->start();
        return;
    }
    radioT->stop();
    lauttimer->stop();
    radio_anhalten();
    lautwert = strToInt(LautLB.at(i));

    BASS_ChannelStop(songkanal);
    BASS_StreamFree(songkanal);
    // The song prepared to follow is already open and decoding.
    songkanal = naechsten_nehmen(datei);
    if (!songkanal)
        songkanal = BASS_StreamCreateFile(false, fileNameBytes(datei).constData(), 0, 0, BASS_STREAM_AUTOFREE);
    song_starten(i);
}

void TForm1::song_starten(int i)
{
    bass_kanal_play(songkanal, 0);
    const std::uint64_t laenge = BASS_ChannelGetLength(songkanal);
    songlaenge = laenge == BASS_FAILURE64 ? 0 : static_cast<std::uint32_t>(laenge);
    trackTimer->start();

    double sekunden = BASS_ChannelBytes2Seconds(songkanal, songlaenge);
    if (!(sekunden > 0) || !std::isfinite(sekunden))
        sekunden = 0;
    songdauer = static_cast<std::int32_t>(std::nearbyint(sekunden));
    const std::uint64_t dateilaenge = BASS_StreamGetFilePosition(songkanal, BASS_FILEPOS_END);
    bitrate_text = bitrate_als_text(dateilaenge == BASS_FAILURE64 ? 0 : dateilaenge, sekunden);
    song_text = rechtsb(withoutBidiControls(songLB->item(i)->text()) + QStringLiteral(" [") + zeit_als_text(sekunden) + u']');
    SongL->setText(song_text);
    traytipp_setzen(song_text);
    bitrateL->setText(bitrate_text);
}

void TForm1::bass_kanal_play(std::uint32_t kanal, std::uint8_t status)
{
    spielstatus = status;
    lautsetzen();
    radiozeile_zeigen(titel_aus_tags(BASS_ChannelGetTags(radiokanal, BASS_TAG_META)));
    // Once per stream: every further sync would show each title once more.
    if (radiokanal != titel_sync_kanal && BASS_ChannelSetSync(radiokanal, BASS_SYNC_META, 0, &TForm1::titel_sync, this))
        titel_sync_kanal = radiokanal;
    BASS_ChannelPlay(kanal, false);
    playbild_zeigen(QStringLiteral("stop"));
    naechsten_planen();
}

void TForm1::trackTimerTimer()
{
    if (BASS_ChannelIsActive(songkanal) == BASS_ACTIVE_STOPPED) {
        // Normally taken over when the song's end is heard; this is the timer's own look.
        if (naechsten_uebernehmen())
            return;
        spielstatus = 1;
        playbild_zeigen(QStringLiteral("start"));
        if (songindex < songLB->count() - 1)
            nextsong();
        return;
    }
    naechsten_vorbereiten();
    if (schieben)
        return;
    const std::uint64_t p = BASS_ChannelGetPosition(songkanal);
    if (p == BASS_FAILURE64)
        return;
    const std::int64_t pos = static_cast<std::int64_t>(p);
    std::int64_t wert = 0;
    if (spielstatus == 0) {
        if (songlaenge > 0)
            wert = pos * 1000 / std::int64_t{songlaenge};
    } else if (schluss_laenge > 0) {
        wert = (pos - std::int64_t{schluss_start}) * 1000 / std::int64_t{schluss_laenge};
    }
    posTB->setValue(static_cast<int>(std::clamp<std::int64_t>(wert, posTB->minimum(), posTB->maximum())));
}

void TForm1::PlayBClick()
{
    if (!radiomodus) {
        SetMasterMuteValue(stumm);
        radio_anhalten();
        if (BASS_ChannelIsActive(songkanal) == BASS_ACTIVE_PLAYING) {
            mp3machpause();
            return;
        }
        stumm_schalten(false);
        bass_kanal_play(songkanal, 0);
        SongL->setText(song_text);
        traytipp_setzen(song_text);
        trackTimer->start();
        return;
    }
    if (BASS_ChannelIsActive(radiokanal) == BASS_ACTIVE_PLAYING) {
        if (stumm)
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
    BASS_ChannelPause(songkanal);
    playbild_zeigen(QStringLiteral("start"));
    spielstatus = 1;
    trackTimer->stop();
    naechsten_planen();
}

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
    if (spielstatus == 0)
        nextsong();
}

void TForm1::rueckBClick()
{
    if (spielstatus == 0)
        lastsong();
}

void TForm1::lauttimerTimer() { playsong(); }
