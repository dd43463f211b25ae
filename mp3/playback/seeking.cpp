// Seeking with the position slider, and schluss mode: while Alt is held the song plays its
// last 15 seconds; a key release returns to the saved place.
#include "state/TForm1.h"

#include "engine.h"

#include <QSlider>
#include <algorithm>
#include <cmath>

void TForm1::posTBMouseDown()
{
    BASS_ChannelPause(songkanal);
    schieben = true;
}

void TForm1::posTBChange()
{
    if (!schieben)
        return;
    const std::int64_t v = posTB->value();
    std::int64_t ziel = 0;
    if (spielstatus == 3)
        ziel = std::int64_t{schluss_start} + v * std::int64_t{schluss_laenge} / 1000;
    else
        ziel = v * std::int64_t{songlaenge} / 1000;
    BASS_ChannelSetPosition(songkanal, static_cast<std::uint64_t>(ziel));
}

void TForm1::posTBMouseUp()
{
    schieben = false;
    if (spielstatus == 0 || spielstatus == 3)
        einfach_weiter_spielen();
}

void TForm1::posTBKeyDown()
{
    tasten_schieben = !schieben;
    schieben = true;
}

void TForm1::posTBKeyUp()
{
    if (tasten_schieben)
        schieben = false;
    tasten_schieben = false;
}

void TForm1::einfach_weiter_spielen()
{
    BASS_ChannelPlay(songkanal, false);
    schieben = false;
}

void TForm1::schlussspielen()
{
    spielstatus = 3;
    schluss_merkposition = posTB->value();
    // A song shorter than 15 seconds (or of unknown length) plays from its beginning.
    double start = 0;
    if (songdauer > 15) {
        const double f = (double(songdauer) - 15) / double(songdauer);
        start = std::nearbyint(double(songlaenge) * f);
    }
    schluss_start = static_cast<std::uint32_t>(std::clamp(start, 0.0, double(songlaenge)));
    schluss_laenge = songlaenge - schluss_start;
    BASS_ChannelSetPosition(songkanal, schluss_start);
}

void TForm1::schluss_loslassen()
{
    spielstatus = 0;
    schieben = true;
    // The slider's change event seeks; when the slider already stands there, seek anyway.
    if (posTB->value() == schluss_merkposition)
        posTBChange();
    else
        posTB->setValue(schluss_merkposition);
    einfach_weiter_spielen();
}
