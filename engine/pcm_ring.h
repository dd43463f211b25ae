// A bounded FIFO of interleaved stereo float frames between a network stream's thread (the
// writer) and the mixer (the reader). Not locked itself: the owner's mutex guards it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

class PcmRing {
public:
    explicit PcmRing(std::size_t capacityFrames) : data_(capacityFrames * 2) {}

    std::size_t capacity() const { return data_.size() / 2; }
    std::size_t size() const { return size_; }
    std::size_t space() const { return capacity() - size_; }
    void clear() { head_ = size_ = 0; }

    // Appends up to `frames` frames; returns how many fitted.
    std::size_t write(const float* in, std::size_t frames)
    {
        std::size_t n = std::min(frames, space());
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t at = ((head_ + size_ + i) % capacity()) * 2;
            data_[at] = in[2 * i];
            data_[at + 1] = in[2 * i + 1];
        }
        size_ += n;
        return n;
    }
    // Takes up to `frames` frames from the front.
    std::size_t read(float* out, std::size_t frames)
    {
        std::size_t n = std::min(frames, size_);
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t at = ((head_ + i) % capacity()) * 2;
            out[2 * i] = data_[at];
            out[2 * i + 1] = data_[at + 1];
        }
        head_ = (head_ + n) % capacity();
        size_ -= n;
        return n;
    }

private:
    std::vector<float> data_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};
