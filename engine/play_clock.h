// What of a channel has been heard: the mixer writes ahead of the sound server by its
// latency; these record, per write, when the channel's last written sample will be heard, so
// that positions and levels describe what plays now rather than what was decoded.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

using EngineClock = std::chrono::steady_clock;

inline double secondsBetween(EngineClock::time_point a, EngineClock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Position in a channel's own units (sample frames of its source), as heard.
class PlayClock {
public:
    // Jumps to a position (a seek, a pause, a start): nothing of it is pending.
    void reset(double position)
    {
        floor_ = written_ = position;
        end_ = EngineClock::time_point{};
    }
    // The mixer has written the channel up to `position`, whose last sample is heard at `end`.
    // unitsPerSecond: the channel's source rate.
    void wrote(double position, EngineClock::time_point end, double unitsPerSecond)
    {
        written_ = position;
        end_ = end;
        rate_ = unitsPerSecond;
    }
    // Heard by `when` (now, or a moment to come).
    double heard(EngineClock::time_point when) const
    {
        double pending = std::max(0.0, secondsBetween(when, end_));
        return std::clamp(written_ - pending * rate_, floor_, std::max(floor_, written_));
    }
    // Everything written has been heard.
    bool drained(EngineClock::time_point now) const { return now >= end_; }

private:
    double floor_ = 0, written_ = 0, rate_ = 44100;
    EngineClock::time_point end_{};
};

// Peaks of the last blocks a channel played, each with the time its end is heard.
class LevelMeter {
public:
    static constexpr double window = 0.020;  // seconds the level looks back

    void add(EngineClock::time_point heardAt, double duration, float left, float right)
    {
        blocks_[next_] = Block{heardAt, duration, left, right};
        next_ = (next_ + 1) % blocks_.size();
    }
    void clear() { blocks_.fill(Block{}); }

    // Left peak in the low 16 bits, right in the high 16, each 0..32768.
    std::uint32_t level(EngineClock::time_point now) const
    {
        float l = 0, r = 0;
        for (const Block& b : blocks_) {
            if (b.duration <= 0)
                continue;
            double endAgo = secondsBetween(b.end, now);           // > 0: ended in the past
            if (endAgo <= window && endAgo + b.duration >= 0) {   // overlaps [now - window, now]
                l = std::max(l, b.left);
                r = std::max(r, b.right);
            }
        }
        return scale(l) | (scale(r) << 16);
    }

private:
    struct Block {
        EngineClock::time_point end{};
        double duration = 0;
        float left = 0, right = 0;
    };
    static std::uint32_t scale(float peak) { return std::uint32_t(std::min(1.0f, peak) * 32768.0f + 0.5f); }

    // Covers the output's whole buffer at the server and one write ahead of it.
    std::array<Block, 256> blocks_{};
    std::size_t next_ = 0;
};
