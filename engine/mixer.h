// Mixes every playing channel into the output: each channel renders itself at the output rate
// in stereo; the sum is scaled by the output volume and written as 16-bit PCM. Records for
// each channel what will be heard when (position, level) and ends channels that played out,
// freeing those with BASS_STREAM_AUTOFREE.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class Channel;

class Mixer {
public:
    // Output volume as linear gain: 1.0 full, 0.5 half the amplitude.
    void setGain(float gain) { gain_ = gain; }
    // Called on the output's thread.
    void fill(std::int16_t* out, std::size_t frames, double latency, int rate);

private:
    // Renders one channel into mix_; returns true when it has played out.
    bool mixChannel(Channel& channel, std::size_t frames, double latency, int rate);

    std::atomic<float> gain_{1.0f};
    std::vector<float> mix_;
    std::vector<float> one_;
};
