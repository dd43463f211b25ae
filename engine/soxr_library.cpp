#include "soxr_library.h"

#include "dynamic_symbols.h"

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

}  // namespace

const SoxrLibrary* soxrLibrary()
{
    static SoxrLibrary api;
    // A static's initialisation runs once, even when threads race to it.
    static const bool loaded = load(api);
    return loaded ? &api : nullptr;
}
