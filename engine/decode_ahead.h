// Decodes a played file ahead of the mixer on a thread of its own: the file's frames,
// converted to stereo at the output rate, go into a ring that the mixer takes from, so that
// the mixer never reads or decodes the file itself. The thread refills the ring when it falls
// below half and rests while it is full. A seek is a request the thread carries out; nothing
// decoded before it reaches the ring after it.
#pragma once

#include "converter.h"
#include "pcm_ring.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class Mp3File;

class DecodeAhead {
public:
    static constexpr double kAheadSeconds = 2.0;

    // `mutex` guards the ring and the requests (the channel's lock); `frames` arrive: called with no
    // lock held when frames were handed over after the mixer found the ring short.
    DecodeAhead(Mp3File& file, std::mutex& mutex, int outRate, std::function<void()> framesArrived);
    ~DecodeAhead() { stop(); }
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    void start();
    int outRate() const { return outRate_; }
    // Ends the thread; without a lock held.
    void stop();

    // --- with the mutex held ---

    // Drops everything decoded and has the thread go on from `frame`.
    void seek(std::int64_t frame);
    // Frames the mixer can take now without waiting for the decoder; SIZE_MAX once the file's
    // end is decoded (what is left follows at once).
    std::size_t ready() const;
    // Frames left before the end once the end is decoded; SIZE_MAX until then.
    std::size_t framesLeft() const;
    // The mixer takes up to `frames`; `exhausted`: the end of the file was taken.
    std::size_t take(float* out, std::size_t frames, bool& exhausted);
    // Gives back up to `frames` of the frames taken last (a seek forgets them); returns how many.
    std::size_t unread(std::size_t frames);
    // The mixer wanted more than was ready: the thread reports the next frames it hands over.
    void wantMore();

private:
    void run();
    bool handOver();                                  // false: the ring is full
    void decodeChunk(std::unique_lock<std::mutex>& lock);
    void carryOutSeek(std::unique_lock<std::mutex>& lock);
    // Feeds the converter the frames before the decoder's position, so that the first
    // converted frames from it are exact.
    void primeConverter();

    Mp3File& file_;
    std::mutex& mutex_;
    const int outRate_;
    std::function<void()> framesArrived_;
    std::condition_variable changed_;
    std::thread thread_;

    // Guarded by mutex_.
    PcmRing ring_;
    std::vector<float> pending_;        // converted frames not yet in the ring
    std::size_t pendingAt_ = 0;
    std::uint64_t generation_ = 0;      // counts seeks: a chunk decoded across one is dropped
    std::int64_t seekTo_ = 0;
    bool seekPending_ = false;
    bool ended_ = false;                // the file's end is decoded
    bool filling_ = true;               // refilling until the ring is full
    bool starved_ = false;              // the mixer waits for frames
    bool abort_ = false;

    // The thread's own.
    Converter converter_;
    bool primed_ = false;               // the converter has its history for the decoder's position
    bool drained_ = false;              // the converter gave out its tail after the last frame
    std::vector<float> decoded_;
    std::vector<float> stereo_;
};
