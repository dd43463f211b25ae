/*
 * Mixed sound is written to a PulseAudio stream ahead of time and partly rewritten when what plays
 * changes. The server's requests, the timers and the marks run on the loop's thread, callers enter
 * through kick() and Change, and the healer thread replaces a lost connection. Frame positions
 * (content_, written_, serverIndex_) and heardEnd_ tie what was written to the moment it is heard,
 * and every write, splice and timer is computed from them. Locks are taken in the order mutex_,
 * loop, healMutex_, and the reverse can deadlock.
 */
#include "output.h"

#include "diagnostics.h"
#include "pulse_library.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
Output::Clock::duration seconds(double s)
{
    return std::chrono::duration_cast<Output::Clock::duration>(std::chrono::duration<double>(s));
}

// `toShare` 0 gives `from` and 1 gives `to`: 1000 to 2000 at 0.25 is 1250. The clamp comes before
// the cast, since converting a float outside the 16-bit range is undefined.
std::int16_t blend(std::int16_t from, std::int16_t to, float toShare)
{
    const float v = float(from) + (float(to) - float(from)) * toShare;
    return static_cast<std::int16_t>(std::nearbyint(std::clamp(v, -32768.0f, 32767.0f)));
}

// A failure of the connection to the sound server: its cause as the error code, the server's
// own reason in the log. Returns false.
bool refused(const PulseLibrary& pulse, pa_context* context, int code, const char* step)
{
    const int number = context ? pulse.context_errno(context) : 0;
    fail(code, std::string("sound server: ") + step, number ? pulse.strerror(number) : "no answer");
    return false;
}

// The loop must be locked. The pointer is cleared too, because a null event is how the rest of the
// code knows that no timer is pending.
void freeEvent(const PulseLibrary& pulse, pa_threaded_mainloop* loop, pa_time_event*& event)
{
    if (event)
        pulse.threaded_mainloop_get_api(loop)->time_free(event);
    event = nullptr;
}
}  // namespace

bool Output::open(int rate, Fill fill, Heard heard, Connection connection)
{
    // The old healer is joined here before the callbacks, rate and buffers it uses are replaced.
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
    const char* server = std::getenv("PULSE_SERVER");
    server_ = server ? server : "";
    // Two samples per frame: at 44100 Hz and 1000 ms this is 44100 frames, or 88200 samples.
    held_.assign(std::size_t(kHeldMs) * std::size_t(rate_) / 1000 * 2, 0);
    silence_.assign(held_.size(), 0);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // without it a wait ends at its deadline only
    const bool ok = connect();
    {
        std::lock_guard lock(healMutex_);
        lost_ = false;
        closing_ = false;
    }
    healer_ = std::thread([this, ok] {
        ::pthread_setname_np(::pthread_self(), "mp3-output");
        std::unique_lock lock(healMutex_);
        // A failed first attempt is retried before any loss is waited for, so the first word to
        // `connection_` is then true. Both calls return false on closing, which ends the thread.
        if (!ok && !reconnect(lock))
            return;
        while (waitForLoss(lock) && reconnect(lock)) {
        }
    });
    return ok;
}

bool Output::connected() const
{
    // mutex_ is not recursive and a Change holds it for its whole life, so a thread that has a
    // Change must not call this.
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
    // Until the loop's thread is started nothing else touches the context, so no lock is needed;
    // from then on each call needs it. disconnect() copes with whichever parts exist by then.
    if (!context_ ||
        pulse_->context_connect(context_, server_.empty() ? nullptr : server_.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pulse_->threaded_mainloop_start(loop_) < 0) {
        refused(*pulse_, context_, BASS_ERROR_NOSERVER, "connect");
        disconnect();
        return false;
    }
    pulse_->threaded_mainloop_lock(loop_);
    // A wait that close() ended is no failure to report.
    const bool ok = (waitReady(false) || (!stopping() && refused(*pulse_, context_, BASS_ERROR_NOSERVER, "connect"))) &&
                    (connectStream() || (!stopping() && refused(*pulse_, context_, BASS_ERROR_SERVER, "playback stream")));
    if (ok) {
        watchConnection();
        closeWhenIdle();
    }
    pulse_->threaded_mainloop_unlock(loop_);
    if (!ok) {
        disconnect();
        return false;
    }
    // Taken after the loop is unlocked, to keep the order mutex_ before loop. Kicks and changes do
    // nothing until this is set.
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
    pulse_->context_set_state_callback(context_, onContext, this);
    pulse_->stream_set_state_callback(stream_, onStreamState, this);
    // The context can fail while just the stream is being waited for, with no callback set on the
    // context. Without this check such a loss would go unnoticed.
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

// On the loop's thread: a failed stream is a loss; a stream opened again starts if something
// plays by now, or rests again.
void Output::onStreamState(pa_stream* stream, void* self)
{
    auto* out = static_cast<Output*>(self);
    const pa_stream_state_t state = out->pulse_->stream_get_state(stream);
    if (!PA_STREAM_IS_GOOD(state)) {
        onConnectionState(self, false);
        return;
    }
    // opening_ is set only by reopenStream(), so a stream made by connect() does not start from
    // here. startWanted_ holds the wish of the latest change, which may differ from the one that
    // asked for the stream.
    if (state != PA_STREAM_READY || !out->opening_)
        return;
    out->opening_ = false;
    if (out->startWanted_)
        out->startFromRest();
    else
        out->closeWhenIdle();
}

bool Output::waitForLoss(std::unique_lock<std::mutex>& lock)
{
    healWake_.wait(lock, [this] { return lost_ || closing_; });
    if (closing_)
        return false;
    // Cleared before the teardown. The lock is then released because disconnect() locks the loop,
    // whose thread may itself be waiting for healMutex_ in onConnectionState().
    lost_ = false;
    lock.unlock();
    disconnect();
    // disconnect() has already cleared ready_, so the callback finds connected() false.
    if (connection_)
        connection_(false);
    lock.lock();
    return !closing_;
}

bool Output::reconnect(std::unique_lock<std::mutex>& lock)
{
    int delayMs = kFirstRetryMs;
    while (true) {
        // True only when closing; a timeout means it is time to try. The delays run 250, 500,
        // 1000, 2000, then 3000 ms each time.
        if (healWake_.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return closing_; }))
            return false;
        // connect() can take seconds, and close() needs this lock to announce itself.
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
bool Output::requestStream()
{
    pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, std::uint32_t(rate_), 2};
    stream_ = pulse_->stream_new(context_, "mp3", &sampleFormat, nullptr);
    if (!stream_)
        return false;
    const pa_sample_spec* agreed = pulse_->stream_get_sample_spec(stream_);
    // At 44100 Hz with 4 bytes a frame, 500 ms is 88200 bytes, 250 ms is 44100 and 40 ms is 7056.
    auto bytes = [&](int ms) { return std::uint32_t(pulse_->usec_to_bytes(pa_usec_t(ms) * 1000, agreed)); };
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = bytes(kBufferMs);
    attr.prebuf = bytes(kStartMs);
    attr.minreq = bytes(kRefillMs);
    attr.fragsize = std::uint32_t(-1);
    pulse_->stream_set_write_callback(stream_, onWrite, this);
    // The stream is connected with PA_STREAM_START_CORKED, so corked_ has to say the same, and its
    // frames count from zero.
    corked_ = true;
    written_ = content_ = serverIndex_ = 0;
    fadeIn_ = spliced_ = false;
    pulse_->stream_set_state_callback(stream_, onStreamState, this);
    auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    if (pulse_->stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) == 0)
        return true;
    dropStream();
    return false;
}

bool Output::connectStream() { return requestStream() && waitReady(true); }

void Output::reopenStream()
{
    // Nothing waits here, as this may run on the loop's own thread: onStreamState() goes on when
    // the server answers. A request that can't even be made counts as a loss, so the healer
    // rebuilds the whole connection.
    if (!requestStream()) {
        onConnectionState(this, false);
        return;
    }
    opening_ = true;
}

void Output::dropStream()
{
    if (stream_) {
        // The callbacks come off first. Disconnecting ends the stream, and onStreamState() would
        // take that for a lost server.
        pulse_->stream_set_state_callback(stream_, nullptr, nullptr);
        pulse_->stream_set_write_callback(stream_, nullptr, nullptr);
        pulse_->stream_disconnect(stream_);
        pulse_->stream_unref(stream_);
        stream_ = nullptr;
    }
    corked_ = true;
    opening_ = false;
    owed_ = false;
}

// At rest: the stream closes after a while unless something plays before.
void Output::closeWhenIdle()
{
    const pa_usec_t at = pulse_->rtclock_now() + pa_usec_t(kIdleCloseMs) * PA_USEC_PER_MSEC;
    if (idleEvent_)
        pulse_->context_rttime_restart(context_, idleEvent_, at);
    else
        idleEvent_ = pulse_->context_rttime_new(context_, at, onIdle, this);
}

void Output::onIdle(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self)
{
    auto* out = static_cast<Output*>(self);
    api->time_free(event);
    out->idleEvent_ = nullptr;
    // The stream is dropped only if it is still at rest and not being opened again.
    if (out->corked_ && !out->opening_)
        out->dropStream();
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
    auto onStop = [](pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* w) {
        static_cast<Wait*>(w)->expired = true;
        static_cast<Wait*>(w)->wake();
    };
    if (stream)
        pulse_->stream_set_state_callback(stream_, onState, &wait);
    else
        pulse_->context_set_state_callback(context_, onState, &wait);
    const pa_usec_t end = pulse_->rtclock_now() + kConnectTimeoutMs * PA_USEC_PER_MSEC;
    pa_time_event* deadline = pulse_->context_rttime_new(context_, end, onDeadline, &wait);
    pa_mainloop_api* api = pulse_->threaded_mainloop_get_api(loop_);
    // Nothing reads the eventfd, so it stays readable once close() has written to it, and any
    // later wait in the same attempt ends at once too.
    pa_io_event* stop = stopFd_ >= 0 ? api->io_new(api, stopFd_, PA_IO_EVENT_INPUT, onStop, &wait) : nullptr;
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
        // Without a deadline timer the wait could last for ever, so it gives up after one look at
        // the state.
        if (wait.expired || !deadline)
            break;
        // Releases the loop's lock while it sleeps, which lets the callbacks run. Any signal may
        // wake it, so the state is read again each time round.
        pulse_->threaded_mainloop_wait(loop_);
    }
    if (deadline)
        api->time_free(deadline);
    if (stop)
        api->io_free(stop);
    if (stream)
        pulse_->stream_set_state_callback(stream_, nullptr, nullptr);
    else
        pulse_->context_set_state_callback(context_, nullptr, nullptr);
    return ready;
}

bool Output::stopping() const
{
    pollfd stop{stopFd_, POLLIN, 0};
    return stopFd_ >= 0 && ::poll(&stop, 1, 0) == 1;
}

void Output::close()
{
    if (healer_.joinable()) {
        {
            std::lock_guard lock(healMutex_);
            // The flag ends the healer's own waits and the eventfd ends one inside connect(). Both
            // are needed, since the healer may be in either.
            closing_ = true;
            healWake_.notify_all();
        }
        if (stopFd_ >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof one);
        }
        // Joined before disconnect(), because the healer also uses the loop and the context.
        // close() must therefore not be called from the connection callback, which runs on that
        // thread.
        healer_.join();
    }
    disconnect();
    if (stopFd_ >= 0)
        ::close(stopFd_);
    stopFd_ = -1;
}

void Output::disconnect()
{
    {
        // Waits for a kick or Change under way, which holds mutex_ throughout, and turns later
        // ones away. Otherwise the loop could be freed while they have it locked.
        std::lock_guard lock(mutex_);
        ready_ = false;
    }
    if (loop_) {
        pulse_->threaded_mainloop_lock(loop_);
        for (pa_time_event** event : {&startEvent_, &markEvent_, &restEvent_, &idleEvent_})
            freeEvent(*pulse_, loop_, *event);
        markCount_ = 0;
        dropStream();
        startWanted_ = false;
        if (context_) {
            pulse_->context_set_state_callback(context_, nullptr, nullptr);
            pulse_->context_disconnect(context_);
        }
        pulse_->threaded_mainloop_unlock(loop_);
        // Stopping joins the loop's thread, so the lock has to be released first. The context is
        // let go before the loop it was made on.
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

void Output::addMarks(const Mixed& mixed, std::int64_t at)
{
    const pa_usec_t now = pulse_->rtclock_now();
    const auto clockNow = Clock::now();
    for (std::size_t i = 0; i < mixed.markCount && markCount_ < marks_.size(); ++i) {
        const std::int64_t frame = at + std::int64_t(mixed.marks[i].frame);
        // Timers run on libpulse's clock and heardAt() on Clock, so the distance from now is
        // carried over instead of the time itself.
        const double ahead = std::max(0.0, std::chrono::duration<double>(heardAt(frame) - clockNow).count());
        marks_[markCount_++] = PendingMark{now + pa_usec_t(ahead * 1e6), frame, mixed.marks[i]};
    }
    if (mixed.markCount > 0)
        armMarks();
}

void Output::dropMarksFrom(std::int64_t frame)
{
    // Frames from here on will be mixed anew, and their marks come again with the new mix. Keeping
    // the old ones would report them twice.
    const auto end = std::remove_if(marks_.begin(), marks_.begin() + markCount_, [&](const PendingMark& m) { return m.frame >= frame; });
    markCount_ = std::size_t(end - marks_.begin());
    armMarks();
}

// The loop's timer wakes at the earliest pending mark; no timer while none is pending.
void Output::armMarks()
{
    pa_usec_t earliest = PA_USEC_INVALID;
    for (std::size_t i = 0; i < markCount_; ++i)
        earliest = std::min<pa_usec_t>(earliest, marks_[i].at);
    // Restarting with PA_USEC_INVALID disables the timer but keeps it for later. That value is
    // also the largest, so the min above works from it.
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
            // Marks not yet due are moved to the front in place; `kept` never passes `i`, so none
            // is overwritten before it is read.
            out->marks_[kept++] = pending;
            continue;
        }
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
    // dropStream() clears owed_ and sets corked_, so this test also ensures that there is a
    // stream. A pending start is left to write by itself.
    if (owed_ && !corked_ && !startEvent_)
        write(pulse_->stream_writable_size(stream_));
    pulse_->threaded_mainloop_unlock(loop_);
}

Output::Change::Change(Output& output) : output_(output), guard_(output.mutex_)
{
    if (output_.ready_) {
        output_.pulse_->threaded_mainloop_lock(output_.loop_);
        // guard_ stays held as well, which keeps disconnect() out until the change is over. The
        // destructor unlocks the loop first, and guard_ goes after it.
        locked_ = true;
    }
}

Output::Change::~Change()
{
    if (locked_)
        output_.pulse_->threaded_mainloop_unlock(output_.loop_);
}

Output::Clock::time_point Output::Change::splice()
{
    // At rest or before a gathered start nothing of the mix has been written, so the change counts
    // from now.
    if (!locked_ || output_.corked_ || output_.startEvent_)
        return Clock::now();
    // Chosen once, so that apply() writes from the very frame whose time the caller was given,
    // though the clock has moved on.
    if (splice_ < 0)
        splice_ = output_.spliceFrame();
    return output_.heardAt(splice_);
}

void Output::Change::apply(bool playing)
{
    if (!locked_)
        return;
    Output& out = output_;
    // A rest planned by an earlier change must not cork what starts now. If nothing plays after
    // all, write() plans it again.
    freeEvent(*out.pulse_, out.loop_, out.restEvent_);
    if (!out.stream_ || out.opening_) {
        // Closed while idle: it opens again, and starts when ready if something plays then.
        out.startWanted_ = playing;
        if (playing && !out.stream_)
            out.reopenStream();
        return;
    }
    if (out.corked_) {
        if (playing)
            out.startFromRest();
        return;
    }
    if (out.startEvent_)
        return;  // the start mixes what plays when it writes
    const std::int64_t from = splice_ >= 0 ? splice_ : out.spliceFrame();
    // Everything from the splice on becomes stale, and write() goes over it. Marks are dropped by
    // the same frame, before new ones are added.
    out.content_ = from;
    out.spliced_ = true;
    out.dropMarksFrom(from);
    out.write(out.pulse_->stream_writable_size(out.stream_));
}

void Output::startFromRest()
{
    flush();
    setCorked(false);
    // Set after flush(), which clears it, and before startSoon(), which may write at once when it
    // gets no timer.
    fadeIn_ = true;
    startSoon();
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
    heardEnd_ = std::max(heardEnd_, Clock::now());
    const std::size_t frames = std::min(std::size_t(kLeadInMs) * std::size_t(rate_) / 1000, silence_.size() / 2);
    // The mix follows the silence instead of going over it. At 44100 Hz the lead-in is 441 frames
    // and a splice now would be at frame 177, so write() begins at 441.
    if (send(silence_.data(), frames, written_))
        content_ = written_;
}

void Output::flush()
{
    if (pa_operation* op = pulse_->stream_flush(stream_, nullptr, nullptr))
        pulse_->operation_unref(op);
    // Positions restart at zero with an empty buffer, so every frame number from before, pending
    // marks included, loses its meaning.
    written_ = content_ = serverIndex_ = 0;
    heardEnd_ = Clock::now();
    fadeIn_ = spliced_ = false;
    markCount_ = 0;
    armMarks();
}

void Output::setCorked(bool corked)
{
    if (corked == corked_)
        return;
    if (corked)
        flush();
    // Flushed before corking, so that nothing old is left to sound at the next start. Resting
    // starts the idle timer, and running cancels it.
    if (pa_operation* op = pulse_->stream_cork(stream_, corked ? 1 : 0, nullptr, nullptr))
        pulse_->operation_unref(op);
    corked_ = corked;
    if (corked)
        closeWhenIdle();
    else
        freeEvent(*pulse_, loop_, idleEvent_);
}

// The first frame a change may write: a moment ahead of what is heard now, counted from the
// frames written and when the last of them is heard (the server plays at the output rate from
// the moment it has them; its own figures lag behind a cork or a flush).
std::int64_t Output::spliceFrame() const
{
    const double unheard = std::max(0.0, std::chrono::duration<double>(heardEnd_ - Clock::now()).count()) * rate_;
    // With 44100 frames written at 44100 Hz and the last heard in 0.5 s, 22050 are unheard; 4 ms
    // more is 176.4, which gives frame 22227. The clamp keeps it at written_ once the buffer has
    // run dry.
    const auto ahead = std::int64_t(std::ceil(double(written_) - unheard + double(kSpliceMs) * rate_ / 1000.0));
    return std::clamp<std::int64_t>(ahead, 0, written_);
}

Output::Clock::time_point Output::heardAt(std::int64_t frame) const
{
    return heardEnd_ - seconds(double(written_ - frame) / rate_);
}

bool Output::send(const std::int16_t* data, std::size_t frames, std::int64_t at)
{
    // The seek is in bytes from where the last write ended. Writing at 22227 when that was 44100
    // gives -21873 frames, or -87492 bytes.
    const auto offset = std::int64_t(at - serverIndex_) * 4;
    if (frames == 0 || pulse_->stream_write(stream_, data, frames * 4, nullptr, offset, PA_SEEK_RELATIVE) < 0)
        return false;
    const std::size_t kept = held_.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t slot = std::size_t(at + std::int64_t(i)) % kept;
        held_[2 * slot] = data[2 * i];
        held_[2 * slot + 1] = data[2 * i + 1];
    }
    serverIndex_ = at + std::int64_t(frames);
    // Only frames past written_ lengthen what is to be heard: 200 frames at 900 with 1000 written
    // move heardEnd_ by 100. A failed write changes none of these positions.
    if (serverIndex_ > written_) {
        heardEnd_ += seconds(double(serverIndex_ - written_) / rate_);
        written_ = serverIndex_;
    }
    return true;
}

void Output::fadeFromHeld(std::int16_t* out, std::size_t frames, std::size_t mixed, std::int64_t at) const
{
    const std::size_t fade = std::size_t(kFadeMs) * std::size_t(rate_) / 1000;
    const bool fromRest = fadeIn_;
    // The mix goes on where it ended (over silence or frames no longer wanted), or after what
    // was written: nothing to fade from.
    const bool fresh = spliced_ || at > content_;
    if (!fromRest && (!fresh || at >= written_))
        return;
    // The fade can't outlast the new mix or the old sound under it. At 44100 Hz a full one is 220
    // frames, with shares from 1/221 to 220/221.
    const std::size_t n = std::min({fade, mixed, frames, fromRest ? mixed : std::size_t(written_ - at)});
    const std::size_t kept = held_.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const float share = float(i + 1) / float(fade + 1);
        const std::size_t slot = std::size_t(at + std::int64_t(i)) % kept;
        for (int c = 0; c < 2; ++c) {
            const std::int16_t before = fromRest ? std::int16_t(0) : held_[2 * slot + c];
            out[2 * i + c] = blend(before, out[2 * i + c], share);
        }
    }
}

// What is written after content_ no longer plays: silence goes over it, up to the end of what
// was written. Right at a splice what was there fades out first.
void Output::coverStale()
{
    if (content_ >= written_)
        return;
    const std::size_t fade = std::size_t(kFadeMs) * std::size_t(rate_) / 1000;
    const std::size_t kept = held_.size() / 2;
    // Capped at the ring's length, as silence_ holds no more and older frames are no longer in
    // held_.
    const std::size_t stale = std::min(std::size_t(written_ - content_), kept);
    std::size_t done = 0;
    while (done < stale) {
        // silence_ is as long as held_: one piece of fade-out and silence at most.
        const std::size_t n = stale - done;
        std::fill_n(silence_.begin(), n * 2, std::int16_t{0});
        for (std::size_t i = done; spliced_ && i < std::min(fade, stale); ++i) {
            const float share = float(i + 1) / float(fade + 1);
            const std::size_t slot = std::size_t(content_ + std::int64_t(i)) % kept;
            for (int c = 0; c < 2; ++c)
                silence_[2 * (i - done) + c] = blend(held_[2 * slot + c], 0, share);
        }
        if (!send(silence_.data(), n, content_ + std::int64_t(done)))
            break;
        done += n;
    }
    // The fade-out was built in silence_ itself, and writeLeadIn() relies on it being all zero.
    std::fill(silence_.begin(), silence_.end(), std::int16_t{0});
}

// Nothing plays: the stream rests (corked, emptied) once what fades out has been heard.
void Output::restWhenHeard()
{
    const std::size_t fade = std::size_t(kFadeMs) * std::size_t(rate_) / 1000;
    // Past the fade there is just silence, so the wait ends there even if more was written. Two
    // milliseconds are added as a margin.
    const std::int64_t last = std::min(written_, content_ + std::int64_t(fade));
    const auto wait = std::max(0.0, std::chrono::duration<double>(heardAt(last) - Clock::now()).count());
    const pa_usec_t at = pulse_->rtclock_now() + pa_usec_t(wait * 1e6) + 2 * PA_USEC_PER_MSEC;
    if (restEvent_)
        pulse_->context_rttime_restart(context_, restEvent_, at);
    else
        restEvent_ = pulse_->context_rttime_new(context_, at, onRest, this);
    // Without a timer the stream would never rest, so it rests at once, cutting the fade short.
    if (!restEvent_)
        setCorked(true);
}

void Output::onRest(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self)
{
    auto* out = static_cast<Output*>(self);
    api->time_free(event);
    out->restEvent_ = nullptr;
    out->setCorked(true);
}

// With the loop locked: mixes and writes up to `bytes` past what is written (and over what
// no longer plays after content_), less when the mixer has less ready (then owed_ asks for a
// kick); when nothing plays, what was written fades out and the stream rests.
void Output::write(std::size_t bytes)
{
    owed_ = false;
    heardEnd_ = std::max(heardEnd_, Clock::now());  // after running dry, what comes is heard from now
    std::int64_t at = std::max(content_, spliceFrame());
    // The server's request counts from written_, so the stale frames come on top: 44100 bytes are
    // 11025 frames, and with 21873 to go over, 32898 are wanted.
    std::size_t wanted = bytes / 4 + std::size_t(written_ - at);
    while (wanted > 0) {
        void* data = nullptr;
        std::size_t size = wanted * 4;
        // The server's library may offer a smaller block than asked for, hence the loop.
        if (pulse_->stream_begin_write(stream_, &data, &size) < 0 || !data || size < 4)
            return;
        const std::size_t frames = std::min(wanted, size / 4);
        auto* out = static_cast<std::int16_t*>(data);
        const Mixed mixed = fill_(out, frames, heardAt(at));
        if (mixed.frames == 0) {
            // A block that was begun but not written has to be given back. content_ then marks
            // where the mix stopped, for coverStale() and the next write.
            pulse_->stream_cancel_write(stream_);
            content_ = at;
            coverStale();
            if (mixed.playing)
                owed_ = true;
            else
                restWhenHeard();
            return;
        }
        // Done before send(), which overwrites held_ with the new frames. The flags are cleared
        // after it, so only the first block after a change fades.
        fadeFromHeld(out, frames, mixed.frames, at);
        fadeIn_ = spliced_ = false;
        if (!send(out, mixed.frames, at))
            return;
        addMarks(mixed, at);
        at += std::int64_t(mixed.frames);
        content_ = at;
        wanted -= std::min(wanted, mixed.frames);
        // The mixer ran short: old sound beyond this point is silenced now, and kick() brings the
        // rest when it is ready.
        if (mixed.frames < frames) {
            coverStale();
            owed_ = true;
            return;
        }
    }
}

// While a start gathers its channels the server's requests wait: the start answers them;
// while the stream opens again, its start does.
void Output::onWrite(pa_stream*, std::size_t bytes, void* self)
{
    auto* output = static_cast<Output*>(self);
    // A request passed over here is not lost, because the start asks stream_writable_size() for
    // the full amount.
    if (!output->startEvent_ && !output->opening_)
        output->write(bytes);
}
