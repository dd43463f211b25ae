// The engine's operations. Lock order: the engine's lifecycle lock, then the output's main
// loop, then the handle table, then a channel. Sync callbacks run with no lock held.
#include "engine.h"

#include "diagnostics.h"
#include "file_stream.h"
#include "handle_table.h"
#include "mixer.h"
#include "output.h"
#include "reaper.h"
#include "url_stream.h"

#include <cmath>
#include <mutex>
#include <new>

namespace {

struct Engine {
    std::mutex lifecycle;        // Init, Free and the output's existence
    Reaper reaper;
    Output output;
    Mixer mixer{reaper};
    std::atomic<bool> initialized{false};
    std::atomic<int> rate{44100};        // the output's rate once initialised
    std::mutex notifyMutex;      // guards the connection notification; held while it runs
    OUTPUTPROC notify = nullptr;
    void* notifyUser = nullptr;
    std::atomic<int> volume{100};        // the output volume heard now
    EngineClock::time_point splice{};    // with the output's loop locked: when the change is heard
};

Engine& engine()
{
    static Engine instance;
    return instance;
}

// The rate new streams are converted to: the output's, or the usual one before it is open.
int outputRate() { return engine().initialized ? engine().rate.load() : 44100; }

// Runs `op` on the channel of `handle` with its lock held; `failed` for a stale handle.
// The error code is BASS_OK unless the handle is stale or `op` sets another.
template <class Result, class Op>
Result withChannel(std::uint32_t handle, Result failed, Op op)
{
    auto channel = handleTable().find(handle);
    if (!channel) {
        setError(BASS_ERROR_HANDLE);
        return failed;
    }
    std::lock_guard lock(channel->mutex);
    if (channel->released) {
        setError(BASS_ERROR_HANDLE);
        return failed;
    }
    setError(BASS_OK);
    return op(*channel);
}

// A failed operation: sets `code` and gives `result`.
template <class Result>
Result failWith(int code, Result result)
{
    setError(code);
    return result;
}

bool playing(const Channel& c) { return c.state == Channel::State::Playing || c.state == Channel::State::Draining; }

// Stops pulling the channel into the mix; it keeps the position heard once the change has
// faded it out.
void halt(Channel& c, Channel::State to)
{
    if (playing(c))
        c.stopPulling(c.clock.heard(engine().splice + std::chrono::milliseconds(Output::kFadeMs)));
    c.state = to;
    c.joinHeard = {};
}

// With the output's loop locked: the moment the change is heard.
void beginChange(Output::Change& change) { engine().splice = change.splice(); }

// Every sounding channel goes back to what it will have played at `at` (it takes again what it
// had given for later); a follower not heard by then waits at its start again. True when
// something still sounds.
bool rewindTo(EngineClock::time_point at)
{
    engine().mixer.rewindGain(at);
    bool any = false;
    handleTable().forEachSounding([&](Channel& c) {
        if (c.joinHeard > at) {
            // Its predecessor goes back to what was heard and reaches the joint anew.
            c.stopPulling(0);
            c.state = Channel::State::Stopped;
            c.joinHeard = {};
            return;
        }
        any = true;
        c.stopPulling(c.clock.heard(at));
    });
    return any;
}

// Every sounding channel goes back to what was heard by now.
bool rewindToHeard() { return rewindTo(EngineClock::now()); }

// After a change of what is heard, with the output's loop locked: what sounds goes back to
// what it will have played when the change is heard (the splice), the mix is written anew from
// there, at `gain` when one is given, and the output runs or rests.
void retune(Output::Change& change, float gain = -1)
{
    beginChange(change);
    const bool any = rewindTo(engine().splice);
    if (gain >= 0)
        engine().mixer.setGain(gain);
    change.apply(any);
}

// The output lost its server (nothing mixes meanwhile) or has it again: what plays holds
// where it was heard and goes on from there once the server is back.
void connectionChanged(Engine& e, bool connected)
{
    {
        // In step with the calls that change what plays (the output's mutex; no loop while lost).
        Output::Change change(e.output);
        if (connected)
            retune(change);
        else
            rewindToHeard();
    }
    std::lock_guard lock(e.notifyMutex);
    if (e.notify)
        e.notify(connected, e.notifyUser);
}

// A mark of the output is heard (on the output's thread, its loop locked): a new volume
// counts from now, and the end syncs of what ended there are due.
void markHeard(Engine& e, const Output::Mark& mark)
{
    if (mark.volume >= 0)
        e.volume = mark.volume;
    const auto channel = handleTable().find(mark.tag);
    if (!channel)
        return;  // played out and freed: its syncs were called then
    std::lock_guard lock(channel->mutex);
    e.mixer.endHeard(*channel);
}

// Runs `op(channel, heardChanged)` as a change of what plays: with the output's loop locked,
// so that the mixer sees it whole, and retuned when `op` set heardChanged.
template <class Op>
bool changePlay(std::uint32_t handle, Op op)
{
    const auto channel = handleTable().find(handle);
    if (channel && channel->decoding()) {
        bool heardChanged = false;
        return withChannel(handle, false, [&](Channel& c) { return op(c, heardChanged); });
    }
    Output::Change change(engine().output);
    beginChange(change);
    bool heardChanged = false;
    const bool ok = withChannel(handle, false, [&](Channel& c) { return op(c, heardChanged); });
    if (heardChanged)
        retune(change);
    return ok;
}

}  // namespace

std::uint32_t BASS_GetVersion() { return BASS_ENGINE_VERSION; }

bool BASS_Init(int, std::uint32_t freq, std::uint32_t, void*, const void*)
{
    Engine& e = engine();
    std::lock_guard lock(e.lifecycle);
    if (e.initialized)
        return setError(e.output.connected() ? BASS_OK : BASS_ERROR_NOSERVER) == BASS_OK;  // still waiting for a server
    int rate = freq >= 8000 && freq <= 192000 ? int(freq) : 44100;
    e.reaper.start();
    auto fill = [&e](std::int16_t* out, std::size_t frames, EngineClock::time_point firstHeard) {
        return e.mixer.fill(out, frames, firstHeard, e.output.rate());
    };
    e.mixer.setGain(float(e.volume) / 100.0f);
    auto heard = [&e](const Output::Mark& mark) { markHeard(e, mark); };
    auto connection = [&e](bool connected) { connectionChanged(e, connected); };
    // While the server is waited for, channels may be played from other threads: they sound
    // once it answers.
    e.rate = rate;
    e.initialized = true;
    const bool ok = e.output.open(rate, fill, heard, connection);  // sets the cause of a failure
    e.initialized = e.output.isOpen();
    if (ok) {
        Output::Change change(e.output);
        retune(change);  // what was played meanwhile starts
        setError(BASS_OK);
    }
    return ok;
}

bool BASS_Free()
{
    Engine& e = engine();
    std::lock_guard lock(e.lifecycle);
    bool was = e.initialized;
    e.output.close();
    e.initialized = false;
    handleTable().clear();
    e.reaper.forgetCalls(0);
    setError(was ? BASS_OK : BASS_ERROR_INIT);
    return was;
}

bool BASS_Stop()
{
    if (!engine().initialized)
        return failWith(BASS_ERROR_INIT, false);
    setError(BASS_OK);
    Output::Change change(engine().output);
    beginChange(change);
    handleTable().forEach([](Channel& c) {
        std::lock_guard lock(c.mutex);
        if (playing(c))
            halt(c, Channel::State::Paused);
    });
    retune(change);
    return true;
}

int BASS_GetVolume()
{
    if (!engine().initialized)
        return failWith(BASS_ERROR_INIT, BASS_VOLUME_UNKNOWN);
    if (!engine().output.connected())
        return failWith(BASS_ERROR_NOSERVER, BASS_VOLUME_UNKNOWN);
    setError(BASS_OK);
    return engine().volume.load();
}

bool BASS_OutputConnected() { return engine().output.connected(); }

void BASS_SetOutputNotify(OUTPUTPROC proc, void* user)
{
    Engine& e = engine();
    std::lock_guard lock(e.notifyMutex);
    e.notify = proc;
    e.notifyUser = user;
}

bool BASS_SetVolume(int volume)
{
    Engine& e = engine();
    if (!e.initialized)
        return failWith(BASS_ERROR_INIT, false);
    if (volume < 0 || volume > 100)
        return failWith(BASS_ERROR_ILLPARAM, false);
    setError(BASS_OK);
    // Applied on the samples from the splice on, faded from the old volume over what was mixed.
    Output::Change change(e.output);
    const float gain = float(volume) / 100.0f;
    if (volume == e.volume && e.mixer.gainAhead() == gain)
        return true;
    beginChange(change);
    e.volume = volume;
    retune(change, gain);
    return true;
}

std::uint32_t BASS_StreamCreateFile(bool mem, const char* file, std::uint64_t offset, std::uint64_t length, std::uint32_t flags)
{
    if (mem)
        return failWith(BASS_ERROR_NOTAVAIL, 0u);  // streams from memory are not offered
    try {
        auto stream = FileStream::open(file, offset, length, flags, outputRate(), [] { engine().output.kick(); });
        if (!stream)
            return 0;  // FileStream set the cause
        setError(BASS_OK);
        return handleTable().add(std::move(stream));
    } catch (const std::bad_alloc&) {
        fail(BASS_ERROR_MEM, std::string("open ") + (file ? file : ""));
        return 0;
    }
}

std::uint32_t BASS_StreamCreateURL(const char* url, std::uint32_t, std::uint32_t flags, void*, void*)
{
    try {
        auto stream = UrlStream::open(url, flags & ~BASS_STREAM_DECODE, outputRate());
        if (!stream)
            return 0;  // UrlStream set the cause
        setError(BASS_OK);
        return handleTable().add(std::move(stream));
    } catch (const std::bad_alloc&) {
        fail(BASS_ERROR_MEM, std::string("connect ") + (url ? url : ""));
        return 0;
    }
}

std::uint32_t BASS_StreamConnectURL(const char* url, std::uint32_t flags, URLREADYPROC ready, void* user)
{
    try {
        auto stream = UrlStream::create(url, flags & ~BASS_STREAM_DECODE, outputRate(), ready, user);
        if (!stream)
            return 0;  // UrlStream set the cause
        // Registered first: the readiness call names the handle.
        const std::uint32_t handle = handleTable().add(stream);
        stream->start();
        setError(BASS_OK);
        return handle;
    } catch (const std::bad_alloc&) {
        fail(BASS_ERROR_MEM, std::string("connect ") + (url ? url : ""));
        return 0;
    }
}

bool BASS_StreamFree(std::uint32_t handle)
{
    // Silenced first, under the output's loop; released after it (its threads are joined).
    const bool known = changePlay(handle, [](Channel& c, bool& heardChanged) {
        heardChanged = playing(c);
        c.state = Channel::State::Stopped;
        c.released = true;  // no mixer picks it up as a follower before it is unregistered
        return true;
    });
    const bool freed = known && handleTable().remove(handle);
    engine().reaper.forgetCalls(handle);
    return freed;
}

std::uint64_t BASS_StreamGetFilePosition(std::uint32_t handle, std::uint32_t mode)
{
    return withChannel(handle, BASS_FAILURE64, [&](Channel& c) { return c.filePosition(mode); });
}

std::uint64_t BASS_ChannelGetLength(std::uint32_t handle)
{
    return withChannel(handle, BASS_FAILURE64, [](Channel& c) { return c.length(); });
}

double BASS_ChannelBytes2Seconds(std::uint32_t handle, std::uint64_t bytes)
{
    return withChannel(handle, -1.0, [&](Channel& c) {
        double perSecond = double(c.rate()) * c.channels() * c.sampleBytes();
        return perSecond > 0 ? double(bytes) / perSecond : -1.0;
    });
}

std::uint64_t BASS_ChannelGetPosition(std::uint32_t handle)
{
    return withChannel(handle, BASS_FAILURE64, [](Channel& c) { return c.framesToBytes(c.heardFrames(EngineClock::now())); });
}

bool BASS_ChannelSetPosition(std::uint32_t handle, std::uint64_t pos)
{
    return changePlay(handle, [&](Channel& c, bool& heardChanged) {
        std::uint64_t length = c.length();
        std::uint64_t frameBytes = std::uint64_t(c.channels()) * std::uint64_t(c.sampleBytes());
        if (length == BASS_FAILURE64 || pos > length || frameBytes == 0)
            return false;
        heardChanged = playing(c);
        return c.seekFrames(static_cast<std::int64_t>(pos / frameBytes));
    });
}

bool BASS_ChannelPlay(std::uint32_t handle, bool restart)
{
    if (!engine().initialized)
        return failWith(BASS_ERROR_INIT, false);
    return changePlay(handle, [&](Channel& c, bool& heardChanged) {
        if (c.decoding())
            return failWith(BASS_ERROR_NOTAVAIL, false);
        heardChanged = restart && playing(c);
        if (restart && !c.seekFrames(0) && c.length() != BASS_FAILURE64)
            return false;
        if (!playing(c)) {
            c.clock.reset(c.renderedPosition());
            c.state = Channel::State::Playing;
            c.joinHeard = {};
            heardChanged = true;
        }
        return true;
    });
}

bool BASS_ChannelPause(std::uint32_t handle)
{
    return changePlay(handle, [](Channel& c, bool& heardChanged) {
        if (!playing(c))
            return false;
        halt(c, Channel::State::Paused);
        heardChanged = true;
        return true;
    });
}

bool BASS_ChannelStop(std::uint32_t handle)
{
    return changePlay(handle, [](Channel& c, bool& heardChanged) {
        heardChanged = playing(c);
        halt(c, Channel::State::Stopped);
        c.stopped();
        return true;
    });
}

std::uint32_t BASS_ChannelIsActive(std::uint32_t handle)
{
    return withChannel(handle, BASS_ACTIVE_STOPPED, [](Channel& c) {
        const std::uint32_t activity = c.activity(EngineClock::now());
        if (activity == BASS_ACTIVE_STOPPED)
            setError(c.failure());  // why a network stream's connection ended
        return activity;
    });
}

const char* BASS_ChannelGetTags(std::uint32_t handle, std::uint32_t tags)
{
    return withChannel(handle, static_cast<const char*>(nullptr), [&](Channel& c) { return c.tags(tags); });
}

bool BASS_ChannelSetNext(std::uint32_t handle, std::uint32_t next, int volume)
{
    if (next == handle || volume < -1 || volume > 100)
        return false;
    if (next) {
        const auto follower = handleTable().find(next);
        if (!follower || follower->decoding())
            return false;
    }
    return changePlay(handle, [&](Channel& c, bool& heardChanged) {
        if (c.decoding())
            return false;
        // Past its end in the mix a channel may have gone on into the old follower, or gone
        // silent where the new one should follow: the mix goes back to what was heard.
        heardChanged = c.next != next && c.state == Channel::State::Draining;
        c.next = next;
        c.nextVolume = volume;
        return true;
    });
}

std::uint32_t BASS_ChannelSetSync(std::uint32_t handle, std::uint32_t type, std::uint64_t, SYNCPROC proc, void* user)
{
    if (!proc || (type != BASS_SYNC_META && type != BASS_SYNC_END))
        return 0;
    std::uint32_t id = handleTable().newSyncId();
    return withChannel(handle, std::uint32_t{0}, [&](Channel& c) {
        c.syncs.push_back(Channel::Sync{id, type, proc, user});
        return id;
    });
}

std::uint32_t BASS_ChannelGetLevel(std::uint32_t handle)
{
    return withChannel(handle, BASS_FAILURE32, [](Channel& c) -> std::uint32_t {
        if (c.decoding())
            return BASS_FAILURE32;
        if (c.state != Channel::State::Playing && c.state != Channel::State::Draining)
            return 0;
        return c.meter.level(EngineClock::now());
    });
}

std::uint32_t BASS_ChannelGetData(std::uint32_t handle, void* buffer, std::uint32_t length)
{
    return withChannel(handle, BASS_FAILURE32, [&](Channel& c) { return c.getData(buffer, length); });
}
