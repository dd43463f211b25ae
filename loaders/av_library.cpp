#include "av_library.h"

#include "dynamic_symbols.h"

#include <libavutil/macros.h>

namespace {

bool load(AvLibrary& api)
{
    // The major versions of the headers we were built with: their ABI. Never closed.
    void* codec = dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* util = dlopen("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    if (!codec || !util)
        return false;
#define MP3_AVCODEC_BIND(name) &&bindSymbol(codec, #name, api.name)
#define MP3_AVUTIL_BIND(name) &&bindSymbol(util, #name, api.name)
    const bool bound = true MP3_AVCODEC_FUNCTIONS(MP3_AVCODEC_BIND) MP3_AVUTIL_FUNCTIONS(MP3_AVUTIL_BIND);
#undef MP3_AVCODEC_BIND
#undef MP3_AVUTIL_BIND
    if (bound)
        api.av_log_set_level(AV_LOG_QUIET);  // a broken stream is ours to report, not stderr's
    return bound;
}

}  // namespace

const AvLibrary* avLibrary()
{
    static AvLibrary api;
    // A static's initialisation runs once, even when threads race to it.
    static const bool loaded = load(api);
    return loaded ? &api : nullptr;
}
