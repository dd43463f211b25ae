/*
 * Gives channels their shared defaults: the state as a BASS activity code, and the heard position,
 * read from the play clock while playing or draining and from the last render otherwise.
 */
#include "channel.h"

#include <cmath>

std::uint32_t Channel::activity(EngineClock::time_point) const
{
    switch (state) {
    case State::Playing:
    case State::Draining:
        return BASS_ACTIVE_PLAYING;
    case State::Paused:
        return BASS_ACTIVE_PAUSED;
    case State::Stopped:
        break;
    }
    return BASS_ACTIVE_STOPPED;
}

void Channel::stopPulling(double heard) { clock.reset(heard); }

std::uint64_t Channel::framesToBytes(double frames) const
{
    if (frames <= 0)
        return 0;
    // Rounds down to a whole frame before scaling: 10.7 frames of 16-bit stereo give 40 bytes.
    return static_cast<std::uint64_t>(std::floor(frames)) * std::uint64_t(channels()) * std::uint64_t(sampleBytes());
}

double Channel::heardFrames(EngineClock::time_point now) const
{
    if (state == State::Playing || state == State::Draining)
        return clock.heard(now);
    return renderedPosition();
}
