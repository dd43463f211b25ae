#include "converter.h"

#include <cmath>

void Converter::setFormat(int inRate, int inChannels, int outRate)
{
    inRate_ = inRate > 0 ? inRate : 44100;
    inChannels_ = inChannels > 0 ? inChannels : 2;
    outRate_ = outRate > 0 ? outRate : 44100;
    step_ = double(inRate_) / outRate_;
    reset();
}

void Converter::reset()
{
    pos_ = 1.0;
    havePrev_ = false;
}

void Converter::process(const float* in, std::size_t frames, std::vector<float>& out)
{
    if (frames == 0)
        return;
    const int ch = inChannels_;
    auto left = [&](std::size_t i) { return in[i * ch]; };
    auto right = [&](std::size_t i) { return in[i * ch + (ch > 1 ? 1 : 0)]; };
    if (inRate_ == outRate_) {
        std::size_t base = out.size();
        out.resize(base + frames * 2);
        for (std::size_t i = 0; i < frames; ++i) {
            out[base + 2 * i] = left(i);
            out[base + 2 * i + 1] = right(i);
        }
        return;
    }
    if (!havePrev_) {
        prev_[0] = left(0);
        prev_[1] = right(0);
        havePrev_ = true;
    }
    // Frame k of the sequence [prev, in[0], ..., in[frames-1]].
    auto at = [&](std::size_t k, int c) { return k == 0 ? prev_[c] : (c ? right(k - 1) : left(k - 1)); };
    const double end = double(frames);
    while (pos_ < end) {
        auto k = static_cast<std::size_t>(pos_);
        float f = float(pos_ - double(k));
        out.push_back(at(k, 0) + (at(k + 1, 0) - at(k, 0)) * f);
        out.push_back(at(k, 1) + (at(k + 1, 1) - at(k, 1)) * f);
        pos_ += step_;
    }
    pos_ -= end;
    prev_[0] = left(frames - 1);
    prev_[1] = right(frames - 1);
}
