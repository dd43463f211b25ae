#include "master_mute.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

#include <chrono>
#include <functional>

namespace mastermute {
namespace {

constexpr auto kTimeout = std::chrono::seconds(3);

}  // namespace

// One connection to the sound server on a private main loop, run until a step is done.
class Session::Connection {
public:
    Connection()
    {
        loop_ = pa_mainloop_new();
        context_ = pa_context_new(pa_mainloop_get_api(loop_), "mp3 master mute");
    }
    ~Connection()
    {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_mainloop_free(loop_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // 0 when connected, else the error number.
    int connect()
    {
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return pa_context_errno(context_);
        const bool ready = iterateUntil([this] {
            const pa_context_state_t s = pa_context_get_state(context_);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        });
        if (!ready)
            return PA_ERR_TIMEOUT;
        return pa_context_get_state(context_) == PA_CONTEXT_READY ? 0 : errorOr(PA_ERR_CONNECTIONREFUSED);
    }

    // Runs an operation to its end; 0 or the error number.
    int finish(pa_operation* op)
    {
        if (!op)
            return errorOr(PA_ERR_UNKNOWN);
        const bool done = iterateUntil([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
        pa_operation_unref(op);
        return done ? 0 : PA_ERR_TIMEOUT;
    }

    pa_context* context() const { return context_; }
    int errorOr(int fallback) const
    {
        const int e = pa_context_errno(context_);
        return e != 0 ? e : fallback;
    }

private:
    bool iterateUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + kTimeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            pa_mainloop_prepare(loop_, 100 * 1000);
            pa_mainloop_poll(loop_);
            pa_mainloop_dispatch(loop_);
        }
        return true;
    }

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

Session::Session() = default;
Session::~Session() = default;

int Session::open()
{
    connection_ = std::make_unique<Connection>();
    return connection_->connect();
}

int Session::findDefaultSink(std::string* sink)
{
    if (!connection_)
        return PA_ERR_BADSTATE;
    Connection& c = *connection_;
    std::string name;
    auto onInfo = [](pa_context*, const pa_server_info* info, void* userdata) {
        if (info && info->default_sink_name)
            *static_cast<std::string*>(userdata) = info->default_sink_name;
    };
    if (const int e = c.finish(pa_context_get_server_info(c.context(), onInfo, &name)))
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
    pa_operation* op = pa_context_set_sink_mute_by_name(c.context(), sink.c_str(), on ? 1 : 0, onSuccess, &result);
    if (const int e = c.finish(op))
        return e;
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
        if (eol == 0 && info) {
            f->seen = true;
            f->mute = info->mute != 0;
        }
    };
    if (const int e = c.finish(pa_context_get_sink_info_by_name(c.context(), sink.c_str(), onInfo, &found)))
        return e;
    if (!found.seen)
        return c.errorOr(PA_ERR_NOENTITY);
    *on = found.mute;
    return 0;
}

}  // namespace mastermute
