/*
 * Turns interleaved input of any channel count into stereo at the output rate, appending to the
 * caller's vector. setFormat() comes first and picks the path: equal rates are copied, differing
 * rates go through soxr, or through linear interpolation when no resampler could be made. After a
 * seek, reset() clears the carried state and prime() can feed earlier input whose output is
 * discarded, so that the filter has its history. drain() fetches the tail at the end of the input.
 */
#include "converter.h"

#include "soxr_library.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
// Input frames the high-quality filter looks back, with room to spare, at rates up to the
// output's; downsampling needs more in proportion.
constexpr double kFilterHistory = 256;
// Start points are moved back by whole multiples of this many input frames at most, so that
// the converted frames of the primed input are a whole number.
constexpr long kMaxAlignFrames = 4096;
}

Converter::~Converter() { close(); }

void Converter::close()
{
    if (resampler_)
        soxr_->soxr_delete(resampler_);
    resampler_ = nullptr;
}

void Converter::setFormat(int inRate, int inChannels, int outRate)
{
    close();
    inRate_ = inRate > 0 ? inRate : 44100;
    inChannels_ = inChannels > 0 ? inChannels : 2;
    outRate_ = outRate > 0 ? outRate : 44100;
    // Mono is filtered once and doubled in append(); wider input is cut to its first two channels
    // before filtering.
    filterChannels_ = inChannels_ == 1 ? 1 : 2;
    step_ = double(inRate_) / outRate_;
    historyFrames_ = 0;
    alignFrames_ = 0;
    if (inRate_ != outRate_ && (soxr_ = soxrLibrary())) {
        soxr_quality_spec_t quality = soxr_->soxr_quality_spec(SOXR_HQ, 0);
        soxr_runtime_spec_t runtime = soxr_->soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        resampler_ = soxr_->soxr_create(inRate_, outRate_, unsigned(filterChannels_), &error, nullptr, &quality, &runtime);
        if (error) {
            close();
        } else {
            // The smallest input count that converts to a whole number of frames: 48000 to 44100
            // has a common divisor of 300, so 160 frames become 147.
            const long align = inRate_ / std::gcd(inRate_, outRate_);
            const auto need = static_cast<long>(std::ceil(kFilterHistory * std::max(1.0, step_)));
            alignFrames_ = align <= kMaxAlignFrames ? std::size_t(align) : 0;
            // Rounds the history up to that multiple: at 48000 to 44100, 279 frames are needed and
            // 320 are used, which convert to exactly 294.
            historyFrames_ = alignFrames_ ? (std::size_t(need) + alignFrames_ - 1) / alignFrames_ * alignFrames_ : std::size_t(need);
        }
    }
    reset();
}

void Converter::reset()
{
    if (resampler_)
        soxr_->soxr_clear(resampler_);
    drained_ = false;
    dropFrames_ = 0;
    // Position 1 is the first input frame, because index 0 stands for the frame before the block.
    pos_ = 1.0;
    havePrev_ = false;
}

std::size_t Converter::historyFrames(std::size_t available) const
{
    if (available >= historyFrames_)
        return historyFrames_;
    // Near the start of the input less history exists; it is rounded down to keep the alignment,
    // so 200 available frames at a multiple of 160 give 160.
    return alignFrames_ ? available / alignFrames_ * alignFrames_ : available;
}

void Converter::prime(const float* in, std::size_t frames)
{
    if (!resampler_ || frames == 0)
        return;
    // Must precede the addition below, since reset() zeroes the drop count.
    if (drained_)
        reset();
    // Counts the output due for the primed input, not what comes out now: the filter delays its
    // output, so append() drops the remainder from later calls.
    dropFrames_ += static_cast<std::size_t>(std::llround(double(frames) * outRate_ / inRate_));
    dropped_.clear();
    process(in, frames, dropped_);
}

void Converter::process(const float* in, std::size_t frames, std::vector<float>& out)
{
    if (frames == 0)
        return;
    // The interpolation reads the input with its own channel stride, so it branches off before the
    // reduction to two channels.
    if (inRate_ != outRate_ && !resampler_) {
        interpolate(in, frames, out);
        return;
    }
    if (inChannels_ > 2) {
        firstTwo_.resize(frames * 2);
        for (std::size_t i = 0; i < frames; ++i) {
            firstTwo_[2 * i] = in[i * std::size_t(inChannels_)];
            firstTwo_[2 * i + 1] = in[i * std::size_t(inChannels_) + 1];
        }
        in = firstTwo_.data();
    }
    if (resampler_) {
        // A drained resampler has been told that its input ended and must be cleared before it
        // takes more.
        if (drained_)
            reset();
        resample(in, frames, out);
    } else
        append(in, frames, out);
}

void Converter::resample(const float* in, std::size_t frames, std::vector<float>& out)
{
    const auto channels = std::size_t(filterChannels_);
    // Ends the input when `in` is null: the resampler then gives out what it holds.
    const bool ending = in == nullptr;
    do {
        // Room for the expected output plus 256 spare frames; when ending, `frames` is 0 and the
        // tail is fetched 256 frames at a time until a pass makes none.
        const std::size_t room = std::size_t(double(frames) * outRate_ / inRate_) + 256;
        converted_.resize(room * channels);
        std::size_t used = 0, made = 0;
        if (soxr_->soxr_process(resampler_, in, frames, &used, converted_.data(), room, &made))
            return;
        append(converted_.data(), made, out);
        if (ending) {
            if (made == 0)
                return;
        } else {
            // No progress in either direction would loop forever.
            if (used == 0 && made == 0)
                return;
            in += used * channels;
            frames -= used;
        }
    } while (ending || frames > 0);
}

void Converter::drain(std::vector<float>& out)
{
    if (resampler_ && !drained_) {
        // Makes a second drain() do nothing, until prime() or process() resets the resampler.
        drained_ = true;
        resample(nullptr, 0, out);
    }
}

// Appends frames of filterChannels_ to `out` as stereo, after dropping what priming made.
void Converter::append(const float* converted, std::size_t frames, std::vector<float>& out)
{
    // The drop may span several calls: with 294 to drop and 100 made, all 100 go and 194 remain.
    const std::size_t skip = std::min(dropFrames_, frames);
    dropFrames_ -= skip;
    converted += skip * std::size_t(filterChannels_);
    frames -= skip;
    const std::size_t base = out.size();
    out.resize(base + frames * 2);
    float* dst = out.data() + base;
    if (filterChannels_ == 1) {
        for (std::size_t i = 0; i < frames; ++i)
            dst[2 * i] = dst[2 * i + 1] = converted[i];
    } else {
        std::copy(converted, converted + frames * 2, dst);
    }
}

void Converter::interpolate(const float* in, std::size_t frames, std::vector<float>& out)
{
    const int ch = inChannels_;
    auto left = [&](std::size_t i) { return in[i * ch]; };
    auto right = [&](std::size_t i) { return in[i * ch + (ch > 1 ? 1 : 0)]; };
    if (!havePrev_) {
        prev_[0] = left(0);
        prev_[1] = right(0);
        havePrev_ = true;
    }
    // Frame k of the sequence [prev, in[0], ..., in[frames-1]].
    auto at = [&](std::size_t k, int c) { return k == 0 ? prev_[c] : (c ? right(k - 1) : left(k - 1)); };
    const double end = double(frames);
    // Stopping below `end` keeps k + 1 within the block, as index `frames` is its last input
    // frame.
    while (pos_ < end) {
        auto k = static_cast<std::size_t>(pos_);
        float f = float(pos_ - double(k));
        out.push_back(at(k, 0) + (at(k + 1, 0) - at(k, 0)) * f);
        out.push_back(at(k, 1) + (at(k + 1, 1) - at(k, 1)) * f);
        pos_ += step_;
    }
    // Carries the position into the next block, whose index 0 is this block's last frame. With
    // step 2 and 4 frames, positions 1 and 3 are output and 5 becomes 1, the next block's first
    // frame.
    pos_ -= end;
    prev_[0] = left(frames - 1);
    prev_[1] = right(frames - 1);
}
