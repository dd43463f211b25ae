// The playback state's life, and what the playback offers the other parts to read.
#include "playback/playback_state.h"

#include "serial_worker.h"
#include "state/TForm1.h"

#include "engine.h"

PlaybackState::PlaybackState() = default;
PlaybackState::~PlaybackState() = default;

void TForm1::wiedergabe_helfer_beenden()
{
    if (env.soundOutput)
        BASS_SetOutputNotify(nullptr, nullptr);  // no news reaches a window that is gone
    playback_->mute_thread.reset();        // its last switch done, before the connection it uses goes
    playback_->naechster_oeffner.reset();  // no file is opened for a window that is gone
}

Spielstatus TForm1::spielstatus() const { return playback_->spielstatus; }

std::uint32_t TForm1::songkanal() const { return playback_->songkanal; }

std::uint32_t TForm1::songlaenge() const { return playback_->songlaenge; }

std::int32_t TForm1::start_lautstaerke() const { return playback_->start_lautstaerke; }
