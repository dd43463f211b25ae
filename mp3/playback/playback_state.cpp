// The playback state's life, and what the playback offers the other parts to read.
#include "playback/playback_state.h"

#include "playback/engine_bridge.h"
#include "serial_worker.h"
#include "state/TForm1.h"

#include "engine.h"

PlaybackState::PlaybackState() : bridge(std::make_unique<EngineBridge>()) {}
PlaybackState::~PlaybackState() = default;

EngineBridge& TForm1::engineBridge() const { return *playback_->bridge; }

void TForm1::wiedergabe_helfer_beenden()
{
    wiedergabe_loslassen();
    playback_->mute_thread.reset();  // its last switch done, before the connection it uses goes
}

void TForm1::wiedergabe_loslassen()
{
    // No news reaches a window that is gone, no file is opened for it, and what it still had
    // on its way is freed; so is every stream it made, whether or not it opened the engine.
    playback_->bridge->close();
    if (playback_->mess_thread)
        playback_->mess_thread->cancel();
    naechsten_freigeben();
    radio_verbindung_abbrechen();
    for (const std::uint32_t kanal : {playback_->songkanal, radiokanal()})
        BASS_StreamFree(kanal);
    playback_->songkanal = 0;
}

Spielstatus TForm1::spielstatus() const { return playback_->spielstatus; }

std::uint32_t TForm1::songkanal() const { return playback_->songkanal; }

std::uint32_t TForm1::songlaenge() const { return playback_->songlaenge; }

std::int32_t TForm1::start_lautstaerke() const { return playback_->start_lautstaerke; }
