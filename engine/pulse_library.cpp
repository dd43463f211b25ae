/*
 * Loads the PulseAudio client library at run time and hands out its function table, or null when
 * it cannot be used.
 */
#include "pulse_library.h"

#include "dynamic_symbols.h"

#include <mutex>

namespace {

bool load(PulseLibrary& api)
{
    // Never closed: the library keeps per-process state.
    void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
#define MP3_PULSE_BIND(name) &&bindSymbol(library, "pa_" #name, api.name)
    // The macro chains one bind per name with &&, so a single failure rejects the library.
    return true MP3_PULSE_FUNCTIONS(MP3_PULSE_BIND);
#undef MP3_PULSE_BIND
}

}  // namespace

const PulseLibrary* pulseLibrary()
{
    static PulseLibrary api;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] { loaded = load(api); });
    return loaded ? &api : nullptr;
}
