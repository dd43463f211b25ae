#include "soxr_library.h"

#include "dynamic_symbols.h"

#include <cstddef>

namespace {

bool load(SoxrLibrary& api)
{
    // Never closed: resamplers may live until the process ends.
    void* library = dlopen("libsoxr.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
#define MP3_SOXR_BIND(name) &&bindSymbol(library, #name, api.name)
    return true MP3_SOXR_FUNCTIONS(MP3_SOXR_BIND);
#undef MP3_SOXR_BIND
}

// The first resampler of a process builds the library's shared tables, which takes tens of
// milliseconds: done here, on the thread that loads the library, not in the output's callback.
void warmUp(const SoxrLibrary& api)
{
    soxr_t resampler = api.soxr_create(48000, 44100, 2, nullptr, nullptr, nullptr, nullptr);
    if (!resampler)
        return;
    float in[2 * 512] = {}, out[2 * 1024];
    std::size_t used = 0, made = 0;
    api.soxr_process(resampler, in, 512, &used, out, 1024, &made);
    api.soxr_process(resampler, nullptr, 0, nullptr, out, 1024, &made);
    api.soxr_delete(resampler);
}

}  // namespace

const SoxrLibrary* soxrLibrary()
{
    static SoxrLibrary api;
    // A static's initialisation runs once, even when threads race to it.
    static const bool loaded = load(api) && (warmUp(api), true);
    return loaded ? &api : nullptr;
}
