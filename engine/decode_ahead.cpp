/*
 * Runs one worker loop that moves frames from the file through the converter into pending_, and
 * from there into the ring. Calls from other threads only touch the ring and set flags under the
 * mutex, then wake the loop where it has work. Reading, seeking and converting run on the worker
 * with the mutex released, so a slow read does not hold up the mixer.
 */
#include "decode_ahead.h"

#include "mp3_file.h"

#include <algorithm>
#include <limits>
#include <pthread.h>

namespace {
constexpr std::size_t kChunkFrames = 4096;
}

// A rate of 0 or less becomes 44100, which with kAheadSeconds at 2.0 asks for 88200 frames ahead.
// ring_ is sized from outRate_, so outRate_ must stay declared before it.
DecodeAhead::DecodeAhead(Mp3File& file, std::mutex& mutex, int outRate, std::function<void()> framesArrived)
    : file_(file), mutex_(mutex), outRate_(outRate > 0 ? outRate : 44100), framesArrived_(std::move(framesArrived)),
      ring_(std::size_t(kAheadSeconds * outRate_), std::size_t(kUnheardSeconds * outRate_))
{
    converter_.setFormat(file_.rate(), file_.channels(), outRate_);
}

void DecodeAhead::start()
{
    if (!thread_.joinable())
        thread_ = std::thread([this] {
            ::pthread_setname_np(::pthread_self(), "mp3-decode");
            run();
        });
}

void DecodeAhead::stop()
{
    {
        // Without the mutex the loop could test abort_, miss the notification and then wait for
        // good, and join() would hang.
        std::lock_guard lock(mutex_);
        abort_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void DecodeAhead::seek(std::int64_t frame)
{
    ++generation_;
    seekTo_ = frame;
    seekPending_ = true;
    ring_.clear();
    pending_.clear();
    pendingAt_ = 0;
    ended_ = false;
    filling_ = true;
    changed_.notify_all();
}

std::size_t DecodeAhead::ready() const
{
    return ended_ ? std::numeric_limits<std::size_t>::max() : ring_.size();
}

std::size_t DecodeAhead::framesLeft() const
{
    return ended_ && !seekPending_ ? ring_.size() : std::numeric_limits<std::size_t>::max();
}

std::size_t DecodeAhead::take(float* out, std::size_t frames, bool& exhausted)
{
    const std::size_t n = ring_.read(out, frames);
    exhausted = ended_ && !seekPending_ && ring_.size() == 0;
    if (!filling_ && !ended_ && ring_.size() < ring_.capacity() / 2) {
        filling_ = true;
        changed_.notify_all();
    }
    return n;
}

std::size_t DecodeAhead::unread(std::size_t frames) { return ring_.unread(frames); }

void DecodeAhead::wantMore()
{
    starved_ = true;
    filling_ = true;
    changed_.notify_all();
}

void DecodeAhead::run()
{
    std::unique_lock lock(mutex_);
    while (!abort_) {
        if (seekPending_) {
            carryOutSeek(lock);
            continue;
        }
        const bool full = !handOver();
        if (starved_ && (ring_.size() > 0 || ended_)) {
            starved_ = false;
            // The callback runs unlocked; a seek or stop may come meanwhile, so the loop then
            // starts over.
            lock.unlock();
            if (framesArrived_)
                framesArrived_();
            lock.lock();
            continue;
        }
        if (full)
            filling_ = false;
        if (full || ended_ || !filling_) {
            changed_.wait(lock);
            continue;
        }
        decodeChunk(lock);
    }
}

// pendingAt_ counts samples and the ring counts frames, hence the factors of 2: with 8192 samples
// pending and room for 1000 frames, pendingAt_ becomes 2000 and the rest waits for a later call.
bool DecodeAhead::handOver()
{
    if (pendingAt_ >= pending_.size())
        return true;
    pendingAt_ += 2 * ring_.write(pending_.data() + pendingAt_, (pending_.size() - pendingAt_) / 2);
    if (pendingAt_ < pending_.size())
        return false;
    pending_.clear();
    pendingAt_ = 0;
    return true;
}

// Decodes one chunk with the lock released; keeps it only when no seek came meanwhile.
void DecodeAhead::decodeChunk(std::unique_lock<std::mutex>& lock)
{
    const std::uint64_t generation = generation_;
    lock.unlock();
    if (!primed_)
        primeConverter();
    decoded_.resize(kChunkFrames * std::size_t(file_.channels()));
    const std::size_t got = file_.read(decoded_.data(), kChunkFrames);
    stereo_.clear();
    bool end = false;
    // The end takes two empty reads: the first drains the converter so that its tail still reaches
    // the ring, the second leads to ended_.
    if (got > 0) {
        converter_.process(decoded_.data(), got, stereo_);
    } else if (!drained_) {
        drained_ = true;
        converter_.drain(stereo_);
    } else {
        end = true;
    }
    lock.lock();
    if (generation != generation_)
        return;
    if (end) {
        ended_ = true;
        return;
    }
    pending_.swap(stereo_);
    pendingAt_ = 0;
}

void DecodeAhead::carryOutSeek(std::unique_lock<std::mutex>& lock)
{
    // Cleared before unlocking, so that a seek requested while the file is being moved sets it
    // again and is carried out next.
    seekPending_ = false;
    const std::int64_t frame = seekTo_;
    const std::uint64_t generation = generation_;
    lock.unlock();
    const bool moved = file_.seek(frame);
    converter_.reset();
    primed_ = false;
    drained_ = false;
    lock.lock();
    // A failed seek ends the stream rather than play on from the wrong place.
    if (!moved && generation == generation_)
        ended_ = true;
}

// Steps back and reads forward to where it was: at frame 10000 with a history of 2000 it seeks to
// 8000 and reads 2000 frames.
void DecodeAhead::primeConverter()
{
    primed_ = true;
    const std::int64_t start = file_.tell();
    const std::size_t history = converter_.historyFrames(std::size_t(std::max<std::int64_t>(start, 0)));
    if (history == 0 || !file_.seek(start - std::int64_t(history)))
        return;
    decoded_.resize(history * std::size_t(file_.channels()));
    std::size_t got = 0;
    while (got < history) {
        std::size_t n = file_.read(decoded_.data() + got * std::size_t(file_.channels()), history - got);
        if (n == 0)
            break;
        got += n;
    }
    converter_.prime(decoded_.data(), got);
}
