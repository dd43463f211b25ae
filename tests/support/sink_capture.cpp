/*
 * Records the default sink and measures the recording. In SinkCapture a reader thread turns
 * parec's bytes into 16-bit samples under a mutex; snapshot() copies them into a Capture, whose
 * measurements work on that copy without locking. stop() ends the process before it joins the
 * thread, because the thread finishes only when the pipe does. The free functions at the end run
 * pactl and search its text output.
 */
#include "sink_capture.h"

#include "child_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

Capture Capture::slice(double fromSeconds, double toSeconds) const
{
    // Times are clamped to the capture before the conversion, so a negative start, as tail()
    // passes when it asks for more than there is, becomes frame 0. For example, 1.0 to 1.5 s gives
    // frames 44100 to 66150, which are samples 88200 to 132300.
    auto frameAt = [this](double s) {
        double f = std::clamp(s, 0.0, seconds()) * rate;
        return std::min<std::size_t>(frames(), static_cast<std::size_t>(f));
    };
    std::size_t a = frameAt(fromSeconds), b = frameAt(toSeconds);
    if (b <= a)
        return Capture{};
    return Capture(std::vector<std::int16_t>(samples_.begin() + a * channels, samples_.begin() + b * channels));
}

double Capture::rms(int channel) const
{
    if (frames() == 0)
        return 0;
    double sum = 0;
    for (std::size_t i = channel; i < samples_.size(); i += channels)
        sum += double(samples_[i]) * samples_[i];
    return std::sqrt(sum / frames());
}

int Capture::peak(int channel) const
{
    int p = 0;
    // Widening to int first matters: the absolute value of -32768 does not fit in 16 bits.
    for (std::size_t i = channel; i < samples_.size(); i += channels)
        p = std::max(p, std::abs(int(samples_[i])));
    return p;
}

double Capture::frequency(int channel) const
{
    // Hysteresis of a quarter of the peak keeps noise around zero from counting as crossings.
    const int h = std::max(8, peak(channel) / 4);
    bool below = true;
    long first = -1, last = -1, crossings = 0;
    for (std::size_t f = 0; f < frames(); ++f) {
        int v = samples_[f * channels + channel];
        if (below && v > h) {
            below = false;
            // The first rise only marks the start, so crossings counts whole periods. Rises at
            // frames 25, 125 and 225 give 2 periods in 200 frames: 2 * 44100 / 200 = 441 Hz.
            if (first < 0)
                first = long(f);
            else
                ++crossings;
            last = long(f);
        } else if (!below && v < -h) {
            below = true;
        }
    }
    if (crossings < 1 || last <= first)
        return 0;
    return double(crossings) * rate / double(last - first);
}

bool Capture::isSilent(int threshold) const
{
    return std::none_of(samples_.begin(), samples_.end(), [threshold](std::int16_t s) { return std::abs(int(s)) > threshold; });
}

double Capture::firstSound(int threshold) const
{
    auto it = std::find_if(samples_.begin(), samples_.end(), [threshold](std::int16_t s) { return std::abs(int(s)) > threshold; });
    if (it == samples_.end())
        return -1;
    return double((it - samples_.begin()) / channels) / rate;
}

double Capture::longestQuiet(int threshold) const
{
    std::size_t longest = 0, run = 0;
    bool sounded = false;
    for (std::size_t f = 0; f < frames(); ++f) {
        const bool loud = std::abs(int(samples_[2 * f])) > threshold || std::abs(int(samples_[2 * f + 1])) > threshold;
        if (loud) {
            // A quiet run counts only once a loud frame ends it, and only if sound came before it;
            // leading and trailing silence are thus left out. With 441 quiet frames between two
            // sounds the result is 0.01 s.
            if (sounded)
                longest = std::max(longest, run);
            sounded = true;
            run = 0;
        } else {
            ++run;
        }
    }
    return double(longest) / rate;
}

SinkCapture::~SinkCapture()
{
    // Destroying a std::thread that is still joinable would terminate the program, so the reader
    // is joined through stop().
    if (running())
        stop();
}

bool SinkCapture::start()
{
    if (running())
        return true;
    int fds[2];
    // Close-on-exec keeps unrelated child programs from inheriting the write end, which would hold
    // the pipe open and leave readLoop() waiting after parec is gone. This process closes its own
    // copy after the spawn for the same reason.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    samples_.clear();
    partial_.clear();
    pid_ = spawnProcess({"parec", "--latency-msec=50", "-d", "@DEFAULT_MONITOR@", "--format=s16le",
                         "--rate=44100", "--channels=2", "--raw"},
                        fds[1]);
    ::close(fds[1]);
    if (pid_ <= 0) {
        ::close(fds[0]);
        pid_ = -1;
        return false;
    }
    reader_ = std::thread([this, fd = fds[0]] { readLoop(fd); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            // The lock ends with this block, before the sleep, so the reader can append meanwhile.
            std::lock_guard lock(mutex_);
            if (!samples_.empty())
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop();
    return false;
}

void SinkCapture::readLoop(int fd)
{
    char buf[8192];
    while (true) {
        // The blocking read happens outside the lock, so snapshot() never waits for new sound.
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        std::lock_guard lock(mutex_);
        partial_.append(buf, static_cast<std::size_t>(n));
        // A read may end in the middle of a sample. Of 5 bytes, 4 become two samples and the last
        // stays in partial_ as the low byte of the next one.
        std::size_t whole = partial_.size() / 2;
        for (std::size_t i = 0; i < whole; ++i) {
            auto lo = static_cast<unsigned char>(partial_[2 * i]);
            auto hi = static_cast<unsigned char>(partial_[2 * i + 1]);
            samples_.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8))));
        }
        partial_.erase(0, whole * 2);
    }
    ::close(fd);
}

Capture SinkCapture::snapshot() const
{
    std::lock_guard lock(mutex_);
    // The reader may have stored a left sample without its right one; 7 samples are cut to 6 so
    // that a Capture holds whole frames.
    std::size_t whole = samples_.size() - samples_.size() % Capture::channels;
    return Capture(std::vector<std::int16_t>(samples_.begin(), samples_.begin() + whole));
}

Capture SinkCapture::stop()
{
    // The order is fixed: joining before the process has ended would block, as the reader leaves
    // its loop only at end of file or on a read error. Without a running capture both steps are
    // skipped and the samples already held are returned.
    if (pid_ > 0)
        stopProcess(pid_);
    pid_ = -1;
    if (reader_.joinable())
        reader_.join();
    return snapshot();
}

std::optional<bool> defaultSinkMuted()
{
    int code = -1;
    std::string out = runProcess({"pactl", "get-sink-mute", "@DEFAULT_SINK@"}, &code);
    if (code != 0)
        return std::nullopt;
    if (out.find("yes") != std::string::npos)
        return true;
    if (out.find("no") != std::string::npos)
        return false;
    return std::nullopt;
}

bool setDefaultSinkMuted(bool muted)
{
    int code = -1;
    runProcess({"pactl", "set-sink-mute", "@DEFAULT_SINK@", muted ? "1" : "0"}, &code);
    return code == 0;
}

namespace {
int sinkInputsOf(pid_t pid, bool runningOnly)
{
    int code = -1;
    // The C locale keeps pactl's labels in English, which the searches below rely on.
    const std::string text = runProcess({"env", "LC_ALL=C", "pactl", "list", "sink-inputs"}, &code);
    if (code != 0)
        return -1;
    // The closing quote is part of the pattern, so process 12 does not match 123.
    const std::string owner = "application.process.id = \"" + std::to_string(pid) + "\"";
    int found = 0;
    std::size_t at = 0;
    while ((at = text.find("Sink Input #", at)) != std::string::npos) {
        const std::size_t end = text.find("Sink Input #", at + 1);
        const std::string block = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (block.find(owner) != std::string::npos && (!runningOnly || block.find("Corked: no") != std::string::npos))
            ++found;
        // After the last block this is npos, from which the next find also returns npos and ends
        // the loop.
        at = end;
    }
    return found;
}
}  // namespace

int runningSinkInputsOf(pid_t pid) { return sinkInputsOf(pid, true); }

int sinkInputsOf(pid_t pid) { return sinkInputsOf(pid, false); }

}  // namespace testsupport
