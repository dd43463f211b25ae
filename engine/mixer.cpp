#include "mixer.h"

#include "channel.h"
#include "reaper.h"
#include "registry.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMeterBlockSeconds = 0.010;
}  // namespace

Mixer::Result Mixer::fill(std::int16_t* out, std::size_t frames, double latency, int rate)
{
    bool playing = false;
    registry().forEachSounding([&](Channel& channel) {
        playing = true;
        if (channel.state != Channel::State::Playing)
            return;
        const std::size_t ready = channel.ready();
        if (ready < frames) {
            frames = ready;
            channel.wantMore();
        }
    });
    if (!playing || frames == 0)
        return {0, playing};
    if (mix_.size() < frames * 2)
        mix_.resize(frames * 2);
    std::fill_n(mix_.begin(), frames * 2, 0.0f);
    registry().forEachSounding([&](Channel& channel) {
        if (mixChannel(channel, frames, latency, rate)) {
            channel.state = Channel::State::Stopped;
            if (channel.autoFree()) {
                channel.released = true;
                reaper_.post(channel.handle);
            }
        }
    });
    for (std::size_t i = 0; i < frames * 2; ++i) {
        float v = std::clamp(mix_[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f;
        out[i] = static_cast<std::int16_t>(v + (v >= 0 ? 0.5f : -0.5f));
    }
    return {frames, true};
}

bool Mixer::mixChannel(Channel& channel, std::size_t frames, double latency, int rate)
{
    const auto now = EngineClock::now();
    if (channel.state == Channel::State::Playing) {
        if (one_.size() < frames * 2)
            one_.resize(frames * 2);
        bool exhausted = false;
        std::size_t n = channel.render(one_.data(), frames, rate, exhausted);
        const auto block = std::max<std::size_t>(1, std::size_t(kMeterBlockSeconds * rate));
        for (std::size_t start = 0; start < n; start += block) {
            std::size_t end = std::min(n, start + block);
            float left = 0, right = 0;
            for (std::size_t i = start; i < end; ++i) {
                left = std::max(left, std::fabs(one_[2 * i]));
                right = std::max(right, std::fabs(one_[2 * i + 1]));
                mix_[2 * i] += one_[2 * i];
                mix_[2 * i + 1] += one_[2 * i + 1];
            }
            auto heardAt = now + std::chrono::duration_cast<EngineClock::duration>(
                                     std::chrono::duration<double>(latency + double(end) / rate));
            channel.meter.add(heardAt, double(end - start) / rate, left, right);
        }
        if (n > 0)
            channel.clock.wrote(channel.renderedPosition(), now, latency + double(n) / rate, channel.rate());
        if (exhausted)
            channel.state = Channel::State::Draining;
    }
    return channel.state == Channel::State::Draining && channel.clock.drained(now);
}
