#include "output.h"

#include "pulse_library.h"

#include <algorithm>

bool Output::open(int rate, Fill fill)
{
    close();
    pulse_ = pulseLibrary();
    if (!pulse_)
        return false;
    rate_ = rate;
    fill_ = std::move(fill);
    loop_ = pulse_->threaded_mainloop_new();
    if (!loop_)
        return false;
    context_ = pulse_->context_new(pulse_->threaded_mainloop_get_api(loop_), "mp3");
    if (!context_ || pulse_->context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pulse_->threaded_mainloop_start(loop_) < 0) {
        close();
        return false;
    }
    pulse_->threaded_mainloop_lock(loop_);
    bool ok = waitReady(false);
    if (ok) {
        pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, std::uint32_t(rate_), 2};
        stream_ = pulse_->stream_new(context_, "mp3", &sampleFormat, nullptr);
        ok = stream_ != nullptr;
    }
    if (ok) {
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = std::uint32_t(pulse_->usec_to_bytes(kBufferMs * 1000, pulse_->stream_get_sample_spec(stream_)));
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = std::uint32_t(pulse_->usec_to_bytes(kBufferMs * 1000 / 3, pulse_->stream_get_sample_spec(stream_)));
        attr.fragsize = std::uint32_t(-1);
        pulse_->stream_set_write_callback(stream_, onWrite, this);
        auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        ok = pulse_->stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) == 0 && waitReady(true);
    }
    pulse_->threaded_mainloop_unlock(loop_);
    if (!ok)
        close();
    return ok;
}

// Called with the main loop locked. State changes and a deadline timer on the loop's thread
// wake the wait; the callbacks are taken off again before it returns.
bool Output::waitReady(bool stream)
{
    struct Wait {
        const Output* output;
        bool expired = false;
        void wake() const { output->pulse_->threaded_mainloop_signal(output->loop_, 0); }
    } wait{this};
    auto onState = [](auto*, void* w) { static_cast<Wait*>(w)->wake(); };
    auto onDeadline = [](pa_mainloop_api*, pa_time_event*, const timeval*, void* w) {
        static_cast<Wait*>(w)->expired = true;
        static_cast<Wait*>(w)->wake();
    };
    if (stream)
        pulse_->stream_set_state_callback(stream_, onState, &wait);
    else
        pulse_->context_set_state_callback(context_, onState, &wait);
    const pa_usec_t end = pulse_->rtclock_now() + kConnectTimeoutMs * PA_USEC_PER_MSEC;
    pa_time_event* deadline = pulse_->context_rttime_new(context_, end, onDeadline, &wait);
    bool ready = false;
    while (true) {
        if (stream) {
            const pa_stream_state_t s = pulse_->stream_get_state(stream_);
            ready = s == PA_STREAM_READY;
            if (ready || !PA_STREAM_IS_GOOD(s))
                break;
        } else {
            const pa_context_state_t s = pulse_->context_get_state(context_);
            ready = s == PA_CONTEXT_READY;
            if (ready || !PA_CONTEXT_IS_GOOD(s))
                break;
        }
        if (wait.expired || !deadline)
            break;
        pulse_->threaded_mainloop_wait(loop_);
    }
    if (deadline)
        pulse_->threaded_mainloop_get_api(loop_)->time_free(deadline);
    if (stream)
        pulse_->stream_set_state_callback(stream_, nullptr, nullptr);
    else
        pulse_->context_set_state_callback(context_, nullptr, nullptr);
    return ready;
}

void Output::close()
{
    if (loop_) {
        pulse_->threaded_mainloop_lock(loop_);
        if (stream_) {
            pulse_->stream_set_write_callback(stream_, nullptr, nullptr);
            pulse_->stream_disconnect(stream_);
            pulse_->stream_unref(stream_);
            stream_ = nullptr;
        }
        if (context_)
            pulse_->context_disconnect(context_);
        pulse_->threaded_mainloop_unlock(loop_);
        pulse_->threaded_mainloop_stop(loop_);
    }
    if (context_) {
        pulse_->context_unref(context_);
        context_ = nullptr;
    }
    if (loop_) {
        pulse_->threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

double Output::latencySeconds()
{
    pa_usec_t usec = 0;
    int negative = 0;
    if (pulse_->stream_get_latency(stream_, &usec, &negative) < 0 || negative)
        return 0;
    return double(usec) / 1e6;
}

void Output::onWrite(pa_stream* stream, std::size_t bytes, void* self)
{
    auto* out = static_cast<Output*>(self);
    while (bytes > 0) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (out->pulse_->stream_begin_write(stream, &data, &size) < 0 || !data || size < 4)
            return;
        size -= size % 4;
        out->fill_(static_cast<std::int16_t*>(data), size / 4, out->latencySeconds());
        if (out->pulse_->stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= std::min(bytes, size);
    }
}
