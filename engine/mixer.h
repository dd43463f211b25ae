// Mixes every playing channel into the output: each channel renders itself at the output rate
// in stereo; the sum is written as 16-bit PCM (the output volume is the server stream's).
// Records for each channel what will be heard when (position, level) and ends channels that
// played out, handing those with BASS_STREAM_AUTOFREE to the reaper. It only mixes: no file
// is read, nothing is decoded, allocated (once its buffers have grown) or freed here.
#pragma once

#include "output.h"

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
    // playing file has frames ready; a channel that held the mix back asks for a new write.
    Result fill(std::int16_t* out, std::size_t frames, double latency, int rate);

private:
    // Renders one channel into mix_; returns true when it has played out.
    bool mixChannel(Channel& channel, std::size_t frames, double latency, int rate);

    Reaper& reaper_;
    std::vector<float> mix_;
    std::vector<float> one_;
};
