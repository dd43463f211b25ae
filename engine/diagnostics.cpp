/*
 * Keeps an error code per thread and one log hook shared by all threads. A failure goes from
 * fail() through the level test to logLine(), which strips user info from the text and calls the
 * hook under its mutex.
 */
#include "diagnostics.h"

#include "log_text.h"

#include <atomic>
#include <mutex>

namespace {

thread_local int threadError = BASS_OK;

struct Hook {
    std::mutex mutex;  // against a change of the hook while a line is handed over
    LOGPROC proc = nullptr;
    void* user = nullptr;
    std::atomic<int> minLevel{BASS_LOG_WARNING + 1};  // nothing while no hook is set
};

Hook& hook()
{
    static Hook instance;
    return instance;
}

}  // namespace

int setError(int code) { return threadError = code; }
int lastError() { return threadError; }

bool logs(int level) { return level >= hook().minLevel.load(std::memory_order_relaxed); }

void logLine(int level, const std::string& text)
{
    if (!logs(level))
        return;
    const std::string line = withoutUserInfo(text);
    Hook& h = hook();
    // Held during the call, so BASS_SetLogProc returns only once a running line is done. The hook
    // must not log or replace itself, since this mutex is not recursive.
    std::lock_guard lock(h.mutex);
    if (h.proc)
        h.proc(level, line.c_str(), h.user);
}

int fail(int code, const std::string& what, const std::string& detail)
{
    setError(code);
    if (logs(BASS_LOG_DEBUG))
        logLine(BASS_LOG_DEBUG, what + ": " + errorDescription(code) + (detail.empty() ? "" : " (" + detail + ")"));
    return code;
}

int BASS_ErrorGetCode() { return lastError(); }

void BASS_SetLogProc(LOGPROC proc, int minLevel, void* user)
{
    Hook& h = hook();
    std::lock_guard lock(h.mutex);
    h.proc = proc;
    h.user = user;
    h.minLevel = proc ? minLevel : BASS_LOG_WARNING + 1;
}
