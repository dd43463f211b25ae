/*
 * Reads and sets the mute switch of a sound server sink through libpulse's asynchronous calls,
 * made to look synchronous. Session::open must come first; without a connection the other methods
 * return PA_ERR_BADSTATE. Each of them starts an operation whose callback fills a local result,
 * and Connection::finish turns the private main loop until the operation ends or the time is up.
 * Only then is the result read, and the output parameter is written on success alone.
 */
#include "master_mute.h"

#include "pulse_library.h"

#include <chrono>
#include <functional>

namespace mastermute {
namespace {

// Applies to each wait separately: connecting and every later operation get their own three
// seconds.
constexpr auto kTimeout = std::chrono::seconds(3);

}  // namespace

// One connection to the sound server on a private main loop, run until a step is done.
class Session::Connection {
public:
    explicit Connection(const PulseLibrary& pulse) : pulse_(pulse)
    {
        loop_ = pulse_.mainloop_new();
        context_ = pulse_.context_new(pulse_.mainloop_get_api(loop_), "mp3 master mute");
    }
    ~Connection()
    {
        // The context works on the loop's API, so it is disconnected and released before the loop
        // is freed.
        pulse_.context_disconnect(context_);
        pulse_.context_unref(context_);
        pulse_.mainloop_free(loop_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // 0 when connected, else the error number.
    int connect()
    {
        // PA_CONTEXT_NOAUTOSPAWN: when no server is running, none is started just for this.
        if (pulse_.context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return pulse_.context_errno(context_);
        // Waiting also ends on a failed or terminated context, so a refusal is reported without
        // using up the timeout; the state is looked at again below to tell the two apart.
        const bool ready = iterateUntil([this] {
            const pa_context_state_t s = pulse_.context_get_state(context_);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        });
        if (!ready)
            return PA_ERR_TIMEOUT;
        return pulse_.context_get_state(context_) == PA_CONTEXT_READY ? 0 : errorOr(PA_ERR_CONNECTIONREFUSED);
    }

    // Runs an operation to its end; 0 or the error number.
    int finish(pa_operation* op)
    {
        // No operation means that the request could not even be issued.
        if (!op)
            return errorOr(PA_ERR_UNKNOWN);
        const bool done = iterateUntil([this, op] { return pulse_.operation_get_state(op) != PA_OPERATION_RUNNING; });
        // finish takes over the caller's reference and drops it on timeout too. A return of 0 says
        // only that the operation is no longer running; whether it succeeded is for the callback's
        // result to tell.
        pulse_.operation_unref(op);
        return done ? 0 : PA_ERR_TIMEOUT;
    }

    const PulseLibrary& pulse() const { return pulse_; }
    pa_context* context() const { return context_; }
    int errorOr(int fallback) const
    {
        // The context may hold no error although a step failed; the fallback keeps such a failure
        // from being returned as 0.
        const int e = pulse_.context_errno(context_);
        return e != 0 ? e : fallback;
    }

private:
    bool iterateUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + kTimeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // The poll sleeps at most 100 ms (given in microseconds), so the condition and the
            // deadline are looked at again even when the server is silent.
            pulse_.mainloop_prepare(loop_, 100 * 1000);
            pulse_.mainloop_poll(loop_);
            pulse_.mainloop_dispatch(loop_);
        }
        return true;
    }

    const PulseLibrary& pulse_;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

namespace {
struct SuccessResult {
    bool done = false;
    bool ok = false;
};

void onSuccess(pa_context*, int success, void* userdata)
{
    auto* r = static_cast<SuccessResult*>(userdata);
    r->done = true;
    r->ok = success != 0;
}

}  // namespace

// Defined here, where Connection is a complete type, as the unique_ptr needs to destroy it.
Session::Session() = default;
Session::~Session() = default;

int Session::open()
{
    const PulseLibrary* pulse = pulseLibrary();
    if (!pulse)
        return PA_ERR_NOTSUPPORTED;
    connection_ = std::make_unique<Connection>(*pulse);
    return connection_->connect();
}

int Session::findDefaultSink(std::string* sink)
{
    if (!connection_)
        return PA_ERR_BADSTATE;
    Connection& c = *connection_;
    std::string name;
    // The lambda captures nothing, so it can serve as a C callback; the name is copied because the
    // info is valid only during the call.
    auto onInfo = [](pa_context*, const pa_server_info* info, void* userdata) {
        if (info && info->default_sink_name)
            *static_cast<std::string*>(userdata) = info->default_sink_name;
    };
    if (const int e = c.finish(c.pulse().context_get_server_info(c.context(), onInfo, &name)))
        return e;
    if (name.empty())
        return PA_ERR_NOENTITY;
    *sink = name;
    return 0;
}

int Session::setSinkMute(const std::string& sink, bool on)
{
    if (!connection_)
        return PA_ERR_BADSTATE;
    Connection& c = *connection_;
    SuccessResult result;
    pa_operation* op = c.pulse().context_set_sink_mute_by_name(c.context(), sink.c_str(), on ? 1 : 0, onSuccess, &result);
    if (const int e = c.finish(op))
        return e;
    // The server can answer and still refuse, for example for an unknown sink.
    return result.ok ? 0 : c.errorOr(PA_ERR_NOENTITY);
}

int Session::getSinkMute(const std::string& sink, bool* on)
{
    if (!connection_)
        return PA_ERR_BADSTATE;
    Connection& c = *connection_;
    struct Found {
        bool seen = false;
        bool mute = false;
    } found;
    auto onInfo = [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
        auto* f = static_cast<Found*>(userdata);
        // libpulse calls this with eol 0 for a sink and once more with a nonzero eol to end the
        // list or report an error. An unknown name brings no eol 0 call, so seen stays false.
        if (eol == 0 && info) {
            f->seen = true;
            f->mute = info->mute != 0;
        }
    };
    if (const int e = c.finish(c.pulse().context_get_sink_info_by_name(c.context(), sink.c_str(), onInfo, &found)))
        return e;
    if (!found.seen)
        return c.errorOr(PA_ERR_NOENTITY);
    *on = found.mute;
    return 0;
}

}  // namespace mastermute
