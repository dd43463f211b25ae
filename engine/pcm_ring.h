// A bounded FIFO of interleaved stereo float frames between a stream's decoding thread (the
// writer) and the mixer (the reader). Not locked itself: the owner's mutex guards it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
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
        const std::size_t n = std::min(frames, space());
        const std::size_t at = (head_ + size_) % std::max<std::size_t>(1, capacity());
        const std::size_t first = std::min(n, capacity() - at);
        copy(data_.data() + 2 * at, in, first);
        copy(data_.data(), in + 2 * first, n - first);
        size_ += n;
        return n;
    }
    // Takes up to `frames` frames from the front.
    std::size_t read(float* out, std::size_t frames)
    {
        const std::size_t n = std::min(frames, size_);
        const std::size_t first = std::min(n, capacity() - head_);
        copy(out, data_.data() + 2 * head_, first);
        copy(out + 2 * first, data_.data(), n - first);
        head_ = n ? (head_ + n) % capacity() : head_;
        size_ -= n;
        return n;
    }

private:
    static void copy(float* to, const float* from, std::size_t frames)
    {
        if (frames)
            std::memcpy(to, from, frames * 2 * sizeof(float));
    }

    std::vector<float> data_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};
