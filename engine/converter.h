// Converts decoded float PCM of any rate and channel count (1 or 2; more are folded to the
// first two) to interleaved stereo at the output rate. Equal rates are copied; different
// rates go through libsoxr at its high quality (linear interpolation only when the library
// cannot be loaded). One converter per stream; it keeps no state outside itself, so any
// thread may use it, one at a time.
//
// Start points: after reset(), the input frames before the new start point are passed to
// prime() and the frames from it on to process(); the first converted frames are then those
// an uninterrupted conversion gives at that point, with no old samples and no filter onset.
#pragma once

#include <cstddef>
#include <vector>

typedef struct soxr* soxr_t;
struct SoxrLibrary;

class Converter {
public:
    Converter() = default;
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    void setFormat(int inRate, int inChannels, int outRate);
    // Forgets the filter's history and anything it holds (after a seek).
    void reset();
    // Input frames to pass to prime() before a start point that has `available` frames before
    // it; 0 when nothing is converted.
    std::size_t historyFrames(std::size_t available) const;
    // Feeds frames that precede the start point; what they convert to is dropped.
    void prime(const float* in, std::size_t frames);
    // Appends the converted frames of `in` (frames * inChannels samples) to `out`.
    void process(const float* in, std::size_t frames, std::vector<float>& out);
    // At the end of the input: appends what the filter still holds. Input after it starts
    // afresh, as after reset().
    void drain(std::vector<float>& out);

    int inRate() const { return inRate_; }
    int inChannels() const { return inChannels_; }
    int outRate() const { return outRate_; }

private:
    void close();
    void resample(const float* in, std::size_t frames, std::vector<float>& out);
    void append(const float* converted, std::size_t frames, std::vector<float>& out);
    void interpolate(const float* in, std::size_t frames, std::vector<float>& out);

    int inRate_ = 44100, inChannels_ = 2, outRate_ = 44100;
    int filterChannels_ = 2;              // channels given to the resampler: 1 or 2
    const SoxrLibrary* soxr_ = nullptr;
    soxr_t resampler_ = nullptr;
    std::size_t historyFrames_ = 0;
    std::size_t alignFrames_ = 0;         // primed frames come in multiples of this; 0: any
    std::size_t dropFrames_ = 0;          // converted frames of primed input still to drop
    bool drained_ = false;                // the resampler was told the input ended
    std::vector<float> firstTwo_;         // input folded to two channels
    std::vector<float> converted_;        // one call's output of the resampler
    std::vector<float> dropped_;          // output of prime()

    // Linear interpolation, when libsoxr is missing.
    double step_ = 1.0;   // input frames per output frame
    double pos_ = 1.0;    // next output position, in frames of [previous frame, this chunk...]
    float prev_[2] = {0, 0};
    bool havePrev_ = false;
};
