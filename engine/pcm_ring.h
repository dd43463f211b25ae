// A bounded FIFO of interleaved stereo float frames between a stream's decoding thread (the
// writer) and the mixer (the reader). Frames taken stay for a while (up to `historyFrames`),
// so that the reader can step back over what it took but was not heard. Not locked itself:
// the owner's mutex guards it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

// Frames a stream keeps after the mixer took them: more than the output holds unheard.
inline constexpr double kUnheardSeconds = 0.75;

class PcmRing {
public:
    explicit PcmRing(std::size_t capacityFrames, std::size_t historyFrames = 0)
        : data_((capacityFrames + historyFrames) * 2), capacity_(capacityFrames), historyCapacity_(historyFrames)
    {
    }

    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return size_; }
    // Room for the writer; none while a step back holds more than the capacity.
    std::size_t space() const { return size_ < capacity_ ? capacity_ - size_ : 0; }
    // Frames taken that a step back can give again.
    std::size_t history() const { return history_; }
    void clear() { head_ = size_ = history_ = 0; }

    // Appends up to `frames` frames; returns how many fitted.
    std::size_t write(const float* in, std::size_t frames)
    {
        const std::size_t n = std::min(frames, space());
        const std::size_t at = (head_ + size_) % std::max<std::size_t>(1, storage());
        const std::size_t first = std::min(n, storage() - at);
        copy(data_.data() + 2 * at, in, first);
        copy(data_.data(), in + 2 * first, n - first);
        size_ += n;
        return n;
    }
    // Takes up to `frames` frames from the front.
    std::size_t read(float* out, std::size_t frames)
    {
        const std::size_t n = std::min(frames, size_);
        const std::size_t first = std::min(n, storage() - head_);
        copy(out, data_.data() + 2 * head_, first);
        copy(out + 2 * first, data_.data(), n - first);
        head_ = n ? (head_ + n) % storage() : head_;
        size_ -= n;
        history_ = std::min(historyCapacity_, history_ + n);
        return n;
    }
    // Puts up to `frames` of the frames taken last back in front; returns how many.
    std::size_t unread(std::size_t frames)
    {
        const std::size_t n = std::min(frames, history_);
        head_ = (head_ + storage() - n) % std::max<std::size_t>(1, storage());
        size_ += n;
        history_ -= n;
        return n;
    }

private:
    std::size_t storage() const { return data_.size() / 2; }
    static void copy(float* to, const float* from, std::size_t frames)
    {
        if (frames)
            std::memcpy(to, from, frames * 2 * sizeof(float));
    }

    std::vector<float> data_;
    std::size_t capacity_;
    std::size_t historyCapacity_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
    std::size_t history_ = 0;
};
