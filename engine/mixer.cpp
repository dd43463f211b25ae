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

Mixer::Result Mixer::fill(std::int16_t* out, std::size_t frames, EngineClock::time_point firstHeard, int rate)
{
    jointCount_ = markCount_ = stepCount_ = 0;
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
    if (playing && frames > 0)
        frames = limitToFollowers(frames);
    if (!playing || frames == 0)
        return {0, playing};
    if (mix_.size() < frames * 2)
        mix_.resize(frames * 2);
    std::fill_n(mix_.begin(), frames * 2, 0.0f);
    handleTable().forEachSounding([&](Channel& channel) {
        if (mixChannel(channel, 0, frames, firstHeard, rate))
            end(channel);
    });
    startFollowers(frames, firstHeard, rate);
    applyGain(out, frames, rate);
    return {frames, true, marks_.data(), markCount_};
}

void Mixer::applyGain(std::int16_t* out, std::size_t frames, int rate)
{
    std::sort(steps_.begin(), steps_.begin() + stepCount_, [](const GainStep& a, const GainStep& b) { return a.frame < b.frame; });
    const auto ramp = std::max<std::size_t>(1, std::size_t(kJointRampSeconds * rate));
    std::size_t next = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        for (; next < stepCount_ && steps_[next].frame <= i; ++next) {
            rampTo_ = steps_[next].to;
            rampLeft_ = ramp;
            rampStep_ = (rampTo_ - gain_) / float(ramp);
        }
        if (rampLeft_ > 0) {
            gain_ = --rampLeft_ == 0 ? rampTo_ : gain_ + rampStep_;
        }
        for (std::size_t c = 0; c < 2; ++c) {
            const float v = std::clamp(mix_[2 * i + c] * gain_, -1.0f, 32767.0f / 32768.0f) * 32768.0f;
            out[2 * i + c] = static_cast<std::int16_t>(std::nearbyint(v));
        }
    }
}

void Mixer::setGain(float gain)
{
    gain_ = rampTo_ = std::clamp(gain, 0.0f, 1.0f);
    rampLeft_ = 0;
    changeCount_ = 0;
}

void Mixer::rewindGain(EngineClock::time_point when)
{
    for (std::size_t i = 0; i < changeCount_; ++i) {
        if (changes_[i].at >= when) {
            gain_ = rampTo_ = changes_[i].before;
            rampLeft_ = 0;
            changeCount_ = i;
            return;
        }
    }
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

void Mixer::startFollowers(std::size_t frames, EngineClock::time_point firstHeard, int rate)
{
    for (std::size_t i = 0; i < jointCount_; ++i) {
        const Joint& joint = joints_[i];
        if (!joint.next || joint.left > frames)
            continue;
        const auto next = handleTable().find(joint.next);
        if (!next)
            continue;
        std::lock_guard lock(next->mutex);
        if (!canFollow(*next, joint.from))
            continue;
        const auto at = firstHeard + seconds(double(joint.left) / rate);
        next->clock.reset(next->renderedPosition());
        next->state = Channel::State::Playing;
        next->joinHeard = at;
        if (mixChannel(*next, joint.left, frames - joint.left, at, rate))
            end(*next);
        if (joint.volume >= 0 && stepCount_ < steps_.size()) {
            steps_[stepCount_++] = GainStep{joint.left, float(joint.volume) / 100.0f};
            if (changeCount_ == changes_.size()) {
                std::move(changes_.begin() + 1, changes_.end(), changes_.begin());
                --changeCount_;
            }
            changes_[changeCount_++] = GainChange{at, gain_};
        }
        // The predecessor's end was marked as it was mixed; the new volume counts from there.
        auto mark = std::find_if(marks_.begin(), marks_.begin() + markCount_,
                                 [&](const Output::Mark& m) { return m.tag == joint.from; });
        if (mark != marks_.begin() + markCount_)
            mark->volume = joint.volume;
    }
}

void Mixer::endHeard(Channel& channel)
{
    if (!channel.endDue)
        return;
    channel.endDue = false;
    for (const auto& sync : channel.syncs)
        if (sync.type == BASS_SYNC_END)
            reaper_.postCall(sync.proc, sync.id, channel.handle, sync.user);
}

void Mixer::end(Channel& channel)
{
    channel.state = Channel::State::Stopped;
    // Its mark may not have been heard yet; an auto-free channel is gone from the table once
    // the reaper has taken it, and the mark would find nothing then.
    endHeard(channel);
    if (channel.autoFree()) {
        channel.released = true;
        reaper_.post(channel.handle);
    }
}

void Mixer::addMark(std::size_t frame, std::uint32_t tag, int volume)
{
    if (markCount_ < marks_.size())
        marks_[markCount_++] = Output::Mark{frame, tag, volume};
}

bool Mixer::mixChannel(Channel& channel, std::size_t offset, std::size_t frames, EngineClock::time_point at, int rate)
{
    const auto now = EngineClock::now();
    if (channel.state == Channel::State::Playing && frames > 0) {
        if (one_.size() < frames * 2)
            one_.resize(frames * 2);
        bool exhausted = false;
        std::size_t n = channel.render(one_.data(), frames, rate, exhausted);
        float* mix = mix_.data() + 2 * offset;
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
            channel.meter.add(at + seconds(double(end) / rate), double(end - start) / rate, left, right);
        }
        if (n > 0)
            channel.clock.wrote(channel.renderedPosition(), at + seconds(double(n) / rate), channel.rate());
        if (exhausted) {
            channel.state = Channel::State::Draining;
            channel.endDue = true;
            addMark(offset + n, channel.handle, -1);
        }
    }
    return channel.state == Channel::State::Draining && channel.clock.drained(now);
}
