// Mixes every playing channel into the output: each channel renders itself at the output rate
// in stereo; the sum, times the output volume, is written as 16-bit PCM. A follower's volume
// counts from its first frame, reached over a ramp shorter than a millisecond.
// Records for each channel what will be heard when (position, level) and ends channels that
// played out, handing those with BASS_STREAM_AUTOFREE to the reaper. A channel with a
// follower goes on into it within the same write: the follower's first frame comes right
// after the channel's last. It only mixes: no file is read, nothing is decoded, allocated
// (once its buffers have grown) or freed here.
#pragma once

#include "output.h"
#include "play_clock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class Channel;
class Reaper;

class Mixer {
public:
    using Result = Output::Mixed;

    explicit Mixer(Reaper& reaper) : reaper_(reaper) {}
    // Called on the output's thread, or with its loop locked. Writes no further than every
    // playing file (and a follower due in this write) has frames ready; a channel that held
    // the mix back asks for a new write. The result marks where channels end.
    Result fill(std::int16_t* out, std::size_t frames, EngineClock::time_point firstHeard, int rate);
    // The output volume from the next frame mixed on (a change writes over what was mixed).
    void setGain(float gain);
    // The mix goes on from what is heard at `when`: the volume of then, before any joint
    // mixed for later.
    void rewindGain(EngineClock::time_point when);
    // The channel's end has been heard (its mark, or it played out): its end syncs go to the
    // reaper, once for each end mixed. With the channel's lock held.
    void endHeard(Channel& channel);
    // The volume the mix has reached or moves to.
    float gainAhead() const { return rampTo_; }
    static constexpr double kJointRampSeconds = 0.0008;

private:
    // A channel whose end is decoded and that has a follower.
    struct Joint {
        std::uint32_t from;
        std::uint32_t next;
        int volume;
        std::size_t left;  // frames of `from` before its end
    };

    // Limits `frames` to what the followers due in this write have ready; drops joints whose
    // follower cannot follow.
    std::size_t limitToFollowers(std::size_t frames);
    // Starts each follower due in this write at its predecessor's end.
    void startFollowers(std::size_t frames, EngineClock::time_point firstHeard, int rate);
    // Renders one channel into mix_ from frame `offset` on, heard from `at`; returns true when
    // it has played out.
    bool mixChannel(Channel& channel, std::size_t offset, std::size_t frames, EngineClock::time_point at, int rate);
    // Writes mix_ times the volume to `out`, the volume moving at the joints of this write.
    void applyGain(std::int16_t* out, std::size_t frames, int rate);
    void addMark(std::size_t frame, std::uint32_t tag, int volume);
    // A channel that played out stops; an auto-free one goes to the reaper.
    void end(Channel& channel);

    Reaper& reaper_;
    std::vector<float> mix_;
    std::vector<float> one_;
    std::array<Joint, Output::kMaxMarks> joints_{};
    std::size_t jointCount_ = 0;
    std::array<Output::Mark, Output::kMaxMarks> marks_{};
    std::size_t markCount_ = 0;

    // The output volume and its move towards a follower's.
    struct GainStep {
        std::size_t frame;  // in this write
        float to;
    };
    struct GainChange {
        EngineClock::time_point at;  // heard then
        float before;
    };
    float gain_ = 1.0f;
    float rampStep_ = 0.0f;
    std::size_t rampLeft_ = 0;
    float rampTo_ = 1.0f;
    std::array<GainStep, Output::kMaxMarks> steps_{};
    std::size_t stepCount_ = 0;
    std::array<GainChange, 16> changes_{};  // joints mixed, oldest first
    std::size_t changeCount_ = 0;
};
