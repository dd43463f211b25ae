// Captures what the default sink of the sound server plays (its monitor, through parec) and
// measures it: level per channel, pitch, silence. Needs PULSE_SERVER/XDG_RUNTIME_DIR of the
// test services.
//
//   SinkCapture cap;
//   ASSERT_TRUE(cap.start());
//   ... play ...
//   Capture c = cap.stop();
//   EXPECT_NEAR(c.frequency(), 440, 440 * 0.03);
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace testsupport {

// Captured sound: interleaved signed 16-bit stereo at 44100 Hz.
class Capture {
public:
    static constexpr int rate = 44100;
    static constexpr int channels = 2;

    Capture() = default;
    explicit Capture(std::vector<std::int16_t> samples) : samples_(std::move(samples)) {}

    const std::vector<std::int16_t>& samples() const { return samples_; }
    std::size_t frames() const { return samples_.size() / channels; }
    double seconds() const { return double(frames()) / rate; }

    // The part between two times (seconds from the start of the capture).
    Capture slice(double fromSeconds, double toSeconds) const;
    // The last `seconds` of the capture.
    Capture tail(double seconds) const { return slice(this->seconds() - seconds, this->seconds()); }

    // Root mean square and peak of one channel (0 left, 1 right), full scale 32768.
    double rms(int channel = 0) const;
    int peak(int channel = 0) const;

    // Dominant frequency of one channel in Hz, from rising zero crossings (with hysteresis)
    // between the first and the last crossing; 0 when there are fewer than two.
    double frequency(int channel = 0) const;

    // True when no sample of either channel exceeds `threshold` in absolute value.
    bool isSilent(int threshold = 64) const;

    // Seconds from the start to the first sample above `threshold`, or -1 when none is.
    double firstSound(int threshold = 256) const;
    // The longest run in seconds, between the first and the last sound, in which no sample of
    // either channel exceeds `threshold`: a gap in what plays.
    double longestQuiet(int threshold = 256) const;

private:
    std::vector<std::int16_t> samples_;
};

class SinkCapture {
public:
    SinkCapture() = default;
    ~SinkCapture();
    SinkCapture(const SinkCapture&) = delete;
    SinkCapture& operator=(const SinkCapture&) = delete;

    // Starts parec on @DEFAULT_MONITOR@; returns once it runs (it has delivered data, which
    // the null sink's monitor does continuously) or false after ~5 s.
    bool start();
    // What has been captured so far, while capturing goes on.
    Capture snapshot() const;
    // Ends parec (by its pid) and returns everything captured.
    Capture stop();
    bool running() const { return pid_ > 0; }

private:
    void readLoop(int fd);

    pid_t pid_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    std::string partial_;
};

// Mute state of the default sink (pactl get-sink-mute @DEFAULT_SINK@); nullopt when pactl fails.
std::optional<bool> defaultSinkMuted();
// Sets the mute state of the default sink; false when pactl fails.
bool setDefaultSinkMuted(bool muted);
// The sink inputs of process `pid` that run (are not corked); -1 when pactl fails.
int runningSinkInputsOf(pid_t pid);
// Every sink input of process `pid`, corked or not; -1 when pactl fails.
int sinkInputsOf(pid_t pid);

}  // namespace testsupport
