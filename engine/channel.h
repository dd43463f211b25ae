// A stream of the engine behind a handle: a file played through the mixer, a file decoded by
// the caller (decoding stream), or a network stream. Lock discipline: `mutex` guards the
// channel's state and its decoder; it is taken after the handle table's lock and the output's
// lock, never before them, and never held while a sync callback runs.
#pragma once

#include "engine.h"
#include "play_clock.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class Channel {
public:
    enum class State { Stopped, Playing, Paused, Draining };

    explicit Channel(std::uint32_t flags) : flags(flags) {}
    virtual ~Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    const std::uint32_t flags;
    std::uint32_t handle = 0;  // set once by the handle table
    std::mutex mutex;

    // --- the rest is called with `mutex` held ---

    bool decoding() const { return flags & BASS_STREAM_DECODE; }
    bool autoFree() const { return flags & BASS_STREAM_AUTOFREE; }

    // Mixer side. Renders up to `frames` interleaved stereo frames at `outRate` into `out`;
    // returns the frames rendered. `exhausted`: no more data will ever come.
    virtual std::size_t render(float* out, std::size_t frames, int outRate, bool& exhausted) = 0;
    // Frames render() can give at once; the mixer writes no further than the fewest of them
    // (SIZE_MAX: never wait for this channel, render what there is and fill with silence).
    virtual std::size_t ready() const { return SIZE_MAX; }
    // Frames render() gives before the end, once the end is decoded; SIZE_MAX until then.
    virtual std::size_t framesLeft() const { return SIZE_MAX; }
    // The mixer waited for this channel; it asks the output to write once frames are ready.
    virtual void wantMore() {}
    // Position in source frames after the last render.
    virtual double renderedPosition() const = 0;
    virtual int rate() const = 0;
    virtual int channels() const = 0;
    // Bytes of one decoded sample as positions count them (16-bit PCM, 4 for float decoding).
    virtual int sampleBytes() const { return 2; }

    // API side.
    virtual std::uint64_t length() const { return BASS_FAILURE64; }
    virtual std::uint64_t filePosition(std::uint32_t mode) const = 0;
    virtual bool seekFrames(std::int64_t) { return false; }
    virtual std::uint32_t activity(EngineClock::time_point now) const;
    // Why a stopped stream ended: a BASS_ERROR_* code, BASS_OK when nothing failed.
    virtual int failure() const { return BASS_OK; }
    virtual std::uint32_t getData(void*, std::uint32_t) { return BASS_FAILURE32; }
    virtual const char* tags(std::uint32_t) { return nullptr; }
    // Called when the mixer stops pulling the channel (pause, stop): `heard` is the frame
    // heard last; a file moves its decoder back there so that play goes on from it.
    virtual void stopPulling(double heard);
    // Called when the channel is stopped; a network stream ends its connection.
    virtual void stopped() {}
    // Ends threads of the channel's own; called without any lock held, before destruction.
    virtual void shutdown() {}

    std::uint64_t framesToBytes(double frames) const;
    double heardFrames(EngineClock::time_point now) const;

    State state = State::Stopped;
    bool released = false;  // played out and handed to the reaper: the handle counts as stale
    std::uint32_t next = 0;     // the follower, mixed right after this channel's last frame
    int nextVolume = -1;        // the output volume from the follower's first frame on
    EngineClock::time_point joinHeard{};  // a follower: when its first frame is heard
    bool endDue = false;        // its end was mixed; the end syncs are owed until it is heard
    PlayClock clock;
    LevelMeter meter;

    struct Sync {
        std::uint32_t id;
        std::uint32_t type;
        SYNCPROC proc;
        void* user;
    };
    std::vector<Sync> syncs;
};
