#include "pulse_library.h"

#include "dynamic_symbols.h"

namespace {

bool load(PulseLibrary& api)
{
    // Never closed: the library keeps per-process state.
    void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
#define MP3_PULSE_BIND(name) &&bindSymbol(library, "pa_" #name, api.name)
    return true MP3_PULSE_FUNCTIONS(MP3_PULSE_BIND);
#undef MP3_PULSE_BIND
}

}  // namespace

const PulseLibrary* pulseLibrary()
{
    static PulseLibrary api;
    // A static's initialisation runs once, even when threads race to it.
    static const bool loaded = load(api);
    return loaded ? &api : nullptr;
}
