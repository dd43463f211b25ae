// Seeking with the position slider, and schluss mode: while Alt is held the song plays its
// last 15 seconds; a key release returns to the saved place.
#include "state/TForm1.h"

#include "engine.h"
#include "playback/engine_bridge.h"
#include "playback/playback_state.h"

#include <QSlider>
#include <algorithm>
#include <cmath>

void TForm1::posTBMouseDown()
{
    BASS_ChannelPause(playback_->songkanal);
    playback_->schieben = true;
}

void TForm1::posTBChange()
{
    // The slider was moved or stands where it should: a place held for it while hidden is older.
    playback_->regler_wartend.reset();
    if (!playback_->schieben)
        return;
    const std::int64_t v = posTB->value();
    std::int64_t ziel = 0;
    if (playback_->spielstatus == Spielstatus::schluss)
        ziel = std::int64_t{playback_->schluss_start} + v * std::int64_t{playback_->schluss_laenge} / 1000;
    else
        ziel = v * std::int64_t{playback_->songlaenge} / 1000;
    if (BASS_ChannelSetPosition(playback_->songkanal, static_cast<std::uint64_t>(ziel)))
        positionssprung_melden();
    emit zustand_geaendert();
}

void TForm1::positionssprung_melden()
{
    const std::uint64_t pos = BASS_ChannelGetPosition(playback_->songkanal);
    if (pos != BASS_FAILURE64)
        playback_->bridge->announceJump(playback_->songkanal, BASS_ChannelBytes2Seconds(playback_->songkanal, pos));
}

void TForm1::posTBMouseUp()
{
    playback_->schieben = false;
    if (playback_->spielstatus == Spielstatus::song || playback_->spielstatus == Spielstatus::schluss)
        einfach_weiter_spielen();
}

void TForm1::posTBKeyDown()
{
    playback_->tasten_schieben = !playback_->schieben;
    playback_->schieben = true;
}

void TForm1::posTBKeyUp()
{
    if (playback_->tasten_schieben)
        playback_->schieben = false;
    playback_->tasten_schieben = false;
}

void TForm1::einfach_weiter_spielen()
{
    BASS_ChannelPlay(playback_->songkanal, false);
    playback_->schieben = false;
    emit zustand_geaendert();
}

void TForm1::schlussspielen()
{
    playback_->spielstatus = Spielstatus::schluss;
    playback_->schluss_merkposition = posTB->value();
    // A song shorter than 15 seconds (or of unknown length) plays from its beginning.
    double start = 0;
    if (playback_->songdauer > 15) {
        const double f = (double(playback_->songdauer) - 15) / double(playback_->songdauer);
        start = std::nearbyint(double(playback_->songlaenge) * f);
    }
    playback_->schluss_start = static_cast<std::uint32_t>(std::clamp(start, 0.0, double(playback_->songlaenge)));
    playback_->schluss_laenge = playback_->songlaenge - playback_->schluss_start;
    if (BASS_ChannelSetPosition(playback_->songkanal, playback_->schluss_start))
        positionssprung_melden();
    emit zustand_geaendert();
}

void TForm1::schluss_loslassen()
{
    playback_->spielstatus = Spielstatus::song;
    playback_->schieben = true;
    // The slider's change event seeks; when the slider already stands there, seek anyway.
    if (posTB->value() == playback_->schluss_merkposition)
        posTBChange();
    else
        posTB->setValue(playback_->schluss_merkposition);
    einfach_weiter_spielen();
}
