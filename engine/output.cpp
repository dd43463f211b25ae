#include "output.h"

#include "diagnostics.h"
#include "pulse_library.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
pa_cvolume stereoVolume(const PulseLibrary& pulse, float gain)
{
    pa_cvolume volume;
    pulse.cvolume_set(&volume, 2, pulse.sw_volume_from_linear(std::clamp(double(gain), 0.0, 1.0)));
    return volume;
}

// A failure of the connection to the sound server: its cause as the error code, the server's
// own reason in the log. Returns false.
bool refused(const PulseLibrary& pulse, pa_context* context, int code, const char* step)
{
    const int number = context ? pulse.context_errno(context) : 0;
    fail(code, std::string("sound server: ") + step, number ? pulse.strerror(number) : "no answer");
    return false;
}
}  // namespace

bool Output::open(int rate, Fill fill, Heard heard, Connection connection, float gain)
{
    close();
    pulse_ = pulseLibrary();
    if (!pulse_) {
        fail(BASS_ERROR_NOLIB, "sound server", "libpulse.so.0");
        return false;
    }
    rate_ = rate;
    fill_ = std::move(fill);
    heard_ = std::move(heard);
    connection_ = std::move(connection);
    gain_ = gain;
    const char* server = std::getenv("PULSE_SERVER");
    server_ = server ? server : "";
    const bool ok = connect();
    {
        std::lock_guard lock(healMutex_);
        lost_ = false;
        closing_ = false;
    }
    healer_ = std::thread([this, ok] {
        std::unique_lock lock(healMutex_);
        if (!ok && !reconnect(lock))
            return;
        while (waitForLoss(lock) && reconnect(lock)) {
        }
    });
    return ok;
}

bool Output::connected() const
{
    std::lock_guard lock(mutex_);
    return ready_;
}

bool Output::connect()
{
    loop_ = pulse_->threaded_mainloop_new();
    if (!loop_) {
        fail(BASS_ERROR_MEM, "sound server: main loop");
        return false;
    }
    context_ = pulse_->context_new(pulse_->threaded_mainloop_get_api(loop_), "mp3");
    if (!context_ ||
        pulse_->context_connect(context_, server_.empty() ? nullptr : server_.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pulse_->threaded_mainloop_start(loop_) < 0) {
        refused(*pulse_, context_, BASS_ERROR_NOSERVER, "connect");
        disconnect();
        return false;
    }
    pulse_->threaded_mainloop_lock(loop_);
    const bool ok = (waitReady(false) || refused(*pulse_, context_, BASS_ERROR_NOSERVER, "connect")) &&
                    (connectStream(gain_) || refused(*pulse_, context_, BASS_ERROR_SERVER, "playback stream"));
    if (ok)
        watchConnection();
    pulse_->threaded_mainloop_unlock(loop_);
    if (!ok) {
        disconnect();
        return false;
    }
    std::lock_guard lock(mutex_);
    ready_ = true;
    return true;
}

// With the loop locked: a failed context or stream wakes the healer.
void Output::watchConnection()
{
    auto onContext = [](pa_context* c, void* self) {
        auto* out = static_cast<Output*>(self);
        onConnectionState(self, PA_CONTEXT_IS_GOOD(out->pulse_->context_get_state(c)));
    };
    auto onStream = [](pa_stream* s, void* self) {
        auto* out = static_cast<Output*>(self);
        onConnectionState(self, PA_STREAM_IS_GOOD(out->pulse_->stream_get_state(s)));
    };
    pulse_->context_set_state_callback(context_, onContext, this);
    pulse_->stream_set_state_callback(stream_, onStream, this);
    if (!PA_CONTEXT_IS_GOOD(pulse_->context_get_state(context_)) || !PA_STREAM_IS_GOOD(pulse_->stream_get_state(stream_)))
        onConnectionState(this, false);
}

void Output::onConnectionState(void* self, bool good)
{
    if (good)
        return;
    auto* out = static_cast<Output*>(self);
    std::lock_guard lock(out->healMutex_);
    out->lost_ = true;
    out->healWake_.notify_all();
}

bool Output::waitForLoss(std::unique_lock<std::mutex>& lock)
{
    healWake_.wait(lock, [this] { return lost_ || closing_; });
    if (closing_)
        return false;
    lost_ = false;
    lock.unlock();
    disconnect();
    if (connection_)
        connection_(false);
    lock.lock();
    return !closing_;
}

bool Output::reconnect(std::unique_lock<std::mutex>& lock)
{
    int delayMs = kFirstRetryMs;
    while (true) {
        if (healWake_.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return closing_; }))
            return false;
        lock.unlock();
        const bool ok = connect();
        if (ok && connection_)
            connection_(true);
        lock.lock();
        if (ok)
            return true;
        delayMs = std::min(2 * delayMs, kLongestRetryMs);
    }
}

// With the loop locked.
bool Output::connectStream(float gain)
{
    pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, std::uint32_t(rate_), 2};
    stream_ = pulse_->stream_new(context_, "mp3", &sampleFormat, nullptr);
    if (!stream_)
        return false;
    const pa_sample_spec* agreed = pulse_->stream_get_sample_spec(stream_);
    auto bytes = [&](int ms) { return std::uint32_t(pulse_->usec_to_bytes(pa_usec_t(ms) * 1000, agreed)); };
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = bytes(kBufferMs);
    attr.prebuf = bytes(kStartMs);
    attr.minreq = bytes(kRefillMs);
    attr.fragsize = std::uint32_t(-1);
    pulse_->stream_set_write_callback(stream_, onWrite, this);
    corked_ = true;
    const pa_cvolume volume = stereoVolume(*pulse_, gain);
    auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    return pulse_->stream_connect_playback(stream_, nullptr, &attr, flags, &volume, nullptr) == 0 && waitReady(true);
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
    if (healer_.joinable()) {
        {
            std::lock_guard lock(healMutex_);
            closing_ = true;
            healWake_.notify_all();
        }
        healer_.join();
    }
    disconnect();
}

void Output::disconnect()
{
    {
        std::lock_guard lock(mutex_);
        ready_ = false;
    }
    if (loop_) {
        pulse_->threaded_mainloop_lock(loop_);
        if (startEvent_) {
            pulse_->threaded_mainloop_get_api(loop_)->time_free(startEvent_);
            startEvent_ = nullptr;
        }
        if (markEvent_) {
            pulse_->threaded_mainloop_get_api(loop_)->time_free(markEvent_);
            markEvent_ = nullptr;
        }
        markCount_ = 0;
        if (stream_) {
            pulse_->stream_set_state_callback(stream_, nullptr, nullptr);
            pulse_->stream_set_write_callback(stream_, nullptr, nullptr);
            pulse_->stream_disconnect(stream_);
            pulse_->stream_unref(stream_);
            stream_ = nullptr;
        }
        if (context_) {
            pulse_->context_set_state_callback(context_, nullptr, nullptr);
            pulse_->context_disconnect(context_);
        }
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
    owed_ = false;
}

void Output::setVolume(float gain)
{
    gain_ = gain;
    std::lock_guard lock(mutex_);
    if (!ready_)
        return;
    pulse_->threaded_mainloop_lock(loop_);
    applyVolume(gain);
    pulse_->threaded_mainloop_unlock(loop_);
}

// With the loop locked.
void Output::applyVolume(float gain)
{
    const pa_cvolume volume = stereoVolume(*pulse_, gain);
    if (pa_operation* op = pulse_->context_set_sink_input_volume(context_, pulse_->stream_get_index(stream_), &volume, nullptr, nullptr))
        pulse_->operation_unref(op);
}

void Output::addMarks(const Mixed& mixed, double latency)
{
    const pa_usec_t now = pulse_->rtclock_now();
    for (std::size_t i = 0; i < mixed.markCount && markCount_ < marks_.size(); ++i) {
        const double seconds = latency + double(mixed.marks[i].frame) / rate_;
        marks_[markCount_++] = PendingMark{now + pa_usec_t(seconds * 1e6), mixed.marks[i]};
    }
    if (mixed.markCount > 0)
        armMarks();
}

// The loop's timer wakes at the earliest pending mark; no timer while none is pending.
void Output::armMarks()
{
    pa_usec_t earliest = PA_USEC_INVALID;
    for (std::size_t i = 0; i < markCount_; ++i)
        earliest = std::min<pa_usec_t>(earliest, marks_[i].at);
    if (markEvent_)
        pulse_->context_rttime_restart(context_, markEvent_, earliest);
    else if (earliest != PA_USEC_INVALID)
        markEvent_ = pulse_->context_rttime_new(context_, earliest, onMark, this);
}

void Output::onMark(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
{
    auto* out = static_cast<Output*>(self);
    const pa_usec_t now = out->pulse_->rtclock_now();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out->markCount_; ++i) {
        const PendingMark pending = out->marks_[i];
        if (pending.at > now) {
            out->marks_[kept++] = pending;
            continue;
        }
        if (pending.mark.volume >= 0)
            out->applyVolume(float(pending.mark.volume) / 100.0f);
        if (out->heard_)
            out->heard_(pending.mark);
    }
    out->markCount_ = kept;
    out->armMarks();
}

void Output::kick()
{
    std::lock_guard lock(mutex_);
    if (!ready_)
        return;
    pulse_->threaded_mainloop_lock(loop_);
    if (owed_ && !corked_ && !startEvent_)
        write(pulse_->stream_writable_size(stream_));
    pulse_->threaded_mainloop_unlock(loop_);
}

Output::Change::Change(Output& output) : output_(output), guard_(output.mutex_)
{
    if (output_.ready_) {
        output_.pulse_->threaded_mainloop_lock(output_.loop_);
        locked_ = true;
    }
}

Output::Change::~Change()
{
    if (locked_)
        output_.pulse_->threaded_mainloop_unlock(output_.loop_);
}

void Output::Change::apply(bool playing)
{
    if (!locked_)
        return;
    output_.flush();
    const bool starting = playing && output_.corked_;
    output_.setCorked(!playing);
    if (starting)
        output_.startSoon();
    else if (playing && !output_.startEvent_)
        output_.write(output_.pulse_->stream_writable_size(output_.stream_));
}

// The first write after a rest waits a moment, so that channels started together (one call
// after the other) begin with the same write, in step.
void Output::startSoon()
{
    if (startEvent_)
        return;
    auto onStart = [](pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
        auto* out = static_cast<Output*>(self);
        api->time_free(event);
        out->startEvent_ = nullptr;
        if (!out->corked_) {
            out->writeLeadIn();
            out->write(out->pulse_->stream_writable_size(out->stream_));
        }
    };
    startEvent_ = pulse_->context_rttime_new(context_, pulse_->rtclock_now() + kGatherMs * PA_USEC_PER_MSEC, onStart, this);
    if (!startEvent_) {
        writeLeadIn();
        write(pulse_->stream_writable_size(stream_));
    }
}

void Output::writeLeadIn()
{
    const std::size_t bytes = std::size_t(kLeadInMs) * std::size_t(rate_) / 1000 * 4;
    void* data = nullptr;
    std::size_t size = bytes;
    if (pulse_->stream_begin_write(stream_, &data, &size) < 0 || !data || size < bytes) {
        if (data)
            pulse_->stream_cancel_write(stream_);
        return;
    }
    std::memset(data, 0, bytes);
    const double latency = latencySeconds();
    if (pulse_->stream_write(stream_, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return;
    heardEnd_ = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                       std::chrono::duration<double>(latency + kLeadInMs / 1000.0));
}

void Output::flush()
{
    if (pa_operation* op = pulse_->stream_flush(stream_, nullptr, nullptr))
        pulse_->operation_unref(op);
    heardEnd_ = std::chrono::steady_clock::now();
    markCount_ = 0;
    armMarks();
}

void Output::setCorked(bool corked)
{
    if (corked == corked_)
        return;
    if (corked)
        flush();
    if (pa_operation* op = pulse_->stream_cork(stream_, corked ? 1 : 0, nullptr, nullptr))
        pulse_->operation_unref(op);
    corked_ = corked;
}

// Seconds until a frame written now is heard: the server plays what it holds at the output
// rate from the moment it has it (the stream runs only while something plays, and a flush
// empties it). Counted here rather than asked of the server, whose figures lag behind a cork
// or a flush.
double Output::latencySeconds() const
{
    return std::max(0.0, std::chrono::duration<double>(heardEnd_ - std::chrono::steady_clock::now()).count());
}

// With the loop locked: mixes and writes up to `bytes`, less when the mixer has less ready
// (then owed_ asks for a kick), nothing when nothing plays (then the stream rests).
void Output::write(std::size_t bytes)
{
    owed_ = false;
    while (bytes >= 4) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pulse_->stream_begin_write(stream_, &data, &size) < 0 || !data || size < 4)
            return;
        size -= size % 4;
        const double latency = latencySeconds();
        const Mixed mixed = fill_(static_cast<std::int16_t*>(data), size / 4, latency);
        if (mixed.frames == 0) {
            pulse_->stream_cancel_write(stream_);
            if (mixed.playing)
                owed_ = true;
            else
                setCorked(true);
            return;
        }
        const std::size_t written = mixed.frames * 4;
        if (pulse_->stream_write(stream_, data, written, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        addMarks(mixed, latency);
        heardEnd_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(latency + double(mixed.frames) / rate_));
        bytes -= std::min(bytes, written);
        if (written < size) {
            owed_ = true;
            return;
        }
    }
}

// While a start gathers its channels the server's requests wait: the start answers them.
void Output::onWrite(pa_stream*, std::size_t bytes, void* self)
{
    auto* output = static_cast<Output*>(self);
    if (!output->startEvent_)
        output->write(bytes);
}
