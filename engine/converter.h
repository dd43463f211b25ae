// Converts decoded float PCM of any rate and channel count (1 or 2; more are folded to the
// first two) to interleaved stereo at the output rate. Rates differ: linear interpolation,
// state kept between calls so that chunks join without clicks.
#pragma once

#include <cstddef>
#include <vector>

class Converter {
public:
    void setFormat(int inRate, int inChannels, int outRate);
    // Forgets the interpolation state (after a seek).
    void reset();
    // Appends the converted frames of `in` (frames * inChannels samples) to `out`.
    void process(const float* in, std::size_t frames, std::vector<float>& out);

    int inRate() const { return inRate_; }
    int inChannels() const { return inChannels_; }
    int outRate() const { return outRate_; }

private:
    int inRate_ = 44100, inChannels_ = 2, outRate_ = 44100;
    double step_ = 1.0;   // input frames per output frame
    double pos_ = 1.0;    // next output position, in frames of [previous frame, this chunk...]
    float prev_[2] = {0, 0};
    bool havePrev_ = false;
};
