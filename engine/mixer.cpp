/*
 * Builds one stretch of output in two passes over the sounding channels. The first cuts the frame
 * count to what every playing channel has ready and notes joints, the channels that may run into a
 * follower; limitToFollowers() may cut it further. The second sums the channels into mix_, then
 * startFollowers() adds the followers that are due, and the sum becomes 16-bit PCM. Joints and
 * marks sit in fixed arrays reset by each fill(), so the marks in a result last only until the
 * next call.
 */
#include "mixer.h"

#include "channel.h"
#include "handle_table.h"
#include "reaper.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMeterBlockSeconds = 0.010;

EngineClock::duration seconds(double s)
{
    return std::chrono::duration_cast<EngineClock::duration>(std::chrono::duration<double>(s));
}

// A follower that is still waiting for its predecessor's end.
bool canFollow(const Channel& next, std::uint32_t from)
{
    // Checked under the follower's lock, both when limiting and when starting, because its state
    // can change in between. The last test stops a channel from following itself.
    return !next.released && !next.decoding() && next.state == Channel::State::Stopped && next.handle != from;
}
}  // namespace

Mixer::Result Mixer::fill(std::int16_t* out, std::size_t frames, double latency, int rate)
{
    jointCount_ = markCount_ = 0;
    bool playing = false;
    handleTable().forEachSounding([&](Channel& channel) {
        playing = true;
        if (channel.state != Channel::State::Playing)
            return;
        const std::size_t ready = channel.ready();
        if (ready < frames) {
            frames = ready;
            channel.wantMore();
        }
        const std::size_t left = channel.next ? channel.framesLeft() : SIZE_MAX;
        if (left != SIZE_MAX && jointCount_ < joints_.size())
            joints_[jointCount_++] = Joint{channel.handle, channel.next, channel.nextVolume, left};
    });
    // Followers are looked up with find(), which takes the table's lock. forEachSounding() holds
    // that lock during its visits, so this has to wait until the pass is over.
    if (playing && frames > 0)
        frames = limitToFollowers(frames);
    if (!playing || frames == 0)
        return {0, playing};
    if (mix_.size() < frames * 2)
        mix_.resize(frames * 2);
    std::fill_n(mix_.begin(), frames * 2, 0.0f);
    handleTable().forEachSounding([&](Channel& channel) {
        if (mixChannel(channel, 0, frames, latency, rate))
            end(channel);
    });
    // Runs after the pass above: a follower set to Playing before it would be mixed twice, the
    // first time from frame 0.
    startFollowers(frames, latency, rate);
    for (std::size_t i = 0; i < frames * 2; ++i) {
        float v = std::clamp(mix_[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f;
        // The cast truncates toward zero, so half a unit is added away from zero to round: -2.7
        // becomes -3.2 and then -3.
        out[i] = static_cast<std::int16_t>(v + (v >= 0 ? 0.5f : -0.5f));
    }
    return {frames, true, marks_.data(), markCount_};
}

std::size_t Mixer::limitToFollowers(std::size_t frames)
{
    for (std::size_t i = 0; i < jointCount_; ++i) {
        Joint& joint = joints_[i];
        if (joint.left > frames)
            continue;
        const auto next = handleTable().find(joint.next);
        if (!next) {
            joint.next = 0;
            continue;
        }
        std::lock_guard lock(next->mutex);
        if (!canFollow(*next, joint.from)) {
            joint.next = 0;
            continue;
        }
        const std::size_t ready = next->ready();
        if (ready < frames - joint.left) {
            // With 480 frames wanted, 100 left in the predecessor and 200 ready in the follower,
            // the write shrinks to 300, which leaves no gap after the joint.
            frames = joint.left + ready;
            next->wantMore();
        }
    }
    return frames;
}

void Mixer::startFollowers(std::size_t frames, double latency, int rate)
{
    const auto now = EngineClock::now();
    for (std::size_t i = 0; i < jointCount_; ++i) {
        const Joint& joint = joints_[i];
        // A predecessor that ends exactly with this write still starts its follower, which renders
        // its first frames in the next one.
        if (!joint.next || joint.left > frames)
            continue;
        const auto next = handleTable().find(joint.next);
        if (!next)
            continue;
        std::lock_guard lock(next->mutex);
        if (!canFollow(*next, joint.from))
            continue;
        // The follower is heard later by what remains of its predecessor: a latency of 0.1 s and
        // 2400 frames at 48000 Hz give 0.15 s.
        const double at = latency + double(joint.left) / rate;
        next->clock.reset(next->renderedPosition());
        next->state = Channel::State::Playing;
        next->joinHeard = now + seconds(at);
        if (mixChannel(*next, joint.left, frames - joint.left, at, rate))
            end(*next);
        // The predecessor's end was marked as it was mixed; the new volume counts from there.
        auto mark = std::find_if(marks_.begin(), marks_.begin() + markCount_,
                                 [&](const Output::Mark& m) { return m.tag == joint.from; });
        if (mark != marks_.begin() + markCount_)
            mark->volume = joint.volume;
    }
}

void Mixer::end(Channel& channel)
{
    channel.state = Channel::State::Stopped;
    if (channel.autoFree()) {
        // This can run with the table and the channel locked, where removing the handle directly
        // would deadlock, so the reaper gets it.
        channel.released = true;
        reaper_.post(channel.handle);
    }
}

void Mixer::addMark(std::size_t frame, std::uint32_t tag, int volume)
{
    if (markCount_ < marks_.size())
        marks_[markCount_++] = Output::Mark{frame, tag, volume};
}

bool Mixer::mixChannel(Channel& channel, std::size_t offset, std::size_t frames, double latency, int rate)
{
    const auto now = EngineClock::now();
    if (channel.state == Channel::State::Playing && frames > 0) {
        if (one_.size() < frames * 2)
            one_.resize(frames * 2);
        bool exhausted = false;
        std::size_t n = channel.render(one_.data(), frames, rate, exhausted);
        float* mix = mix_.data() + 2 * offset;
        // At 48000 Hz a block is 480 frames, so 1000 frames give blocks of 480, 480 and 40. The
        // minimum of 1 keeps the loop advancing at very low rates.
        const auto block = std::max<std::size_t>(1, std::size_t(kMeterBlockSeconds * rate));
        for (std::size_t start = 0; start < n; start += block) {
            std::size_t end = std::min(n, start + block);
            float left = 0, right = 0;
            for (std::size_t i = start; i < end; ++i) {
                left = std::max(left, std::fabs(one_[2 * i]));
                right = std::max(right, std::fabs(one_[2 * i + 1]));
                mix[2 * i] += one_[2 * i];
                mix[2 * i + 1] += one_[2 * i + 1];
            }
            channel.meter.add(now + seconds(latency + double(end) / rate), double(end - start) / rate, left, right);
        }
        if (n > 0)
            channel.clock.wrote(channel.renderedPosition(), now, latency + double(n) / rate, channel.rate());
        if (exhausted) {
            channel.state = Channel::State::Draining;
            addMark(offset + n, channel.handle, -1);
        }
    }
    // Rendering the last frame is not the end: the channel stays Draining over later writes until
    // its clock reports that everything was heard.
    return channel.state == Channel::State::Draining && channel.clock.drained(now);
}
