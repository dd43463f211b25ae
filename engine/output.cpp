#include "output.h"

#include <algorithm>
#include <chrono>
#include <pulse/pulseaudio.h>
#include <thread>

bool Output::open(int rate, Fill fill)
{
    close();
    rate_ = rate;
    fill_ = std::move(fill);
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "mp3");
    if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(loop_) < 0) {
        close();
        return false;
    }
    pa_threaded_mainloop_lock(loop_);
    bool ok = waitReady(false);
    if (ok) {
        pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, std::uint32_t(rate_), 2};
        stream_ = pa_stream_new(context_, "mp3", &sampleFormat, nullptr);
        ok = stream_ != nullptr;
    }
    if (ok) {
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = std::uint32_t(pa_usec_to_bytes(kBufferMs * 1000, pa_stream_get_sample_spec(stream_)));
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = std::uint32_t(pa_usec_to_bytes(kBufferMs * 1000 / 3, pa_stream_get_sample_spec(stream_)));
        attr.fragsize = std::uint32_t(-1);
        pa_stream_set_write_callback(stream_, onWrite, this);
        auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        ok = pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) == 0 && waitReady(true);
    }
    pa_threaded_mainloop_unlock(loop_);
    if (!ok)
        close();
    return ok;
}

// Called with the main loop locked; polls so that the wait is bounded.
bool Output::waitReady(bool stream)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
    while (true) {
        if (stream) {
            pa_stream_state_t s = pa_stream_get_state(stream_);
            if (s == PA_STREAM_READY)
                return true;
            if (!PA_STREAM_IS_GOOD(s))
                return false;
        } else {
            pa_context_state_t s = pa_context_get_state(context_);
            if (s == PA_CONTEXT_READY)
                return true;
            if (!PA_CONTEXT_IS_GOOD(s))
                return false;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pa_threaded_mainloop_unlock(loop_);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pa_threaded_mainloop_lock(loop_);
    }
}

void Output::close()
{
    if (loop_) {
        pa_threaded_mainloop_lock(loop_);
        if (stream_) {
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            stream_ = nullptr;
        }
        if (context_)
            pa_context_disconnect(context_);
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
    }
    if (context_) {
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (loop_) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

double Output::latencySeconds()
{
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream_, &usec, &negative) < 0 || negative)
        return 0;
    return double(usec) / 1e6;
}

void Output::onWrite(pa_stream* stream, std::size_t bytes, void* self)
{
    auto* out = static_cast<Output*>(self);
    while (bytes > 0) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data || size < 4)
            return;
        size -= size % 4;
        out->fill_(static_cast<std::int16_t*>(data), size / 4, out->latencySeconds());
        if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= std::min(bytes, size);
    }
}
