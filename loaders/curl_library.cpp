/*
 * Fills one process-wide table of libcurl function pointers at run time and runs curl's global
 * initialisation, so that callers get either a complete, initialised table or nullptr.
 */
#include "curl_library.h"

#include "dynamic_symbols.h"

namespace {

bool load(CurlLibrary& api)
{
    // Never closed: curl keeps global state for the rest of the process.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    // Kept out of CurlLibrary: it is called once, below, and callers have no use for it.
    CURLcode (*globalInit)(long) = nullptr;
    // The chain stops at the first missing symbol, which leaves the later members unset. Global
    // initialisation comes last, so it runs only when every function is bound; its failure also
    // fails the load.
    return bindSymbol(library, "curl_global_init", globalInit) &&
           bindSymbol(library, "curl_easy_init", api.easy_init) &&
           bindSymbol(library, "curl_easy_setopt", api.easy_setopt) &&
           bindSymbol(library, "curl_easy_perform", api.easy_perform) &&
           bindSymbol(library, "curl_easy_getinfo", api.easy_getinfo) &&
           bindSymbol(library, "curl_easy_strerror", api.easy_strerror) &&
           bindSymbol(library, "curl_easy_cleanup", api.easy_cleanup) &&
           bindSymbol(library, "curl_slist_append", api.slist_append) &&
           bindSymbol(library, "curl_slist_free_all", api.slist_free_all) &&
           bindSymbol(library, "curl_multi_init", api.multi_init) &&
           bindSymbol(library, "curl_multi_add_handle", api.multi_add_handle) &&
           bindSymbol(library, "curl_multi_remove_handle", api.multi_remove_handle) &&
           bindSymbol(library, "curl_multi_perform", api.multi_perform) &&
           bindSymbol(library, "curl_multi_poll", api.multi_poll) &&
           bindSymbol(library, "curl_multi_info_read", api.multi_info_read) &&
           bindSymbol(library, "curl_multi_wakeup", api.multi_wakeup) &&
           bindSymbol(library, "curl_multi_cleanup", api.multi_cleanup) &&
           globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

}  // namespace

const CurlLibrary* curlLibrary()
{
    static CurlLibrary api;
    // A static's initialisation runs once, even when threads race to it.
    static const bool loaded = load(api);
    // A failure is remembered as well: later calls return nullptr without trying again. The table
    // is static, so the pointer can be kept.
    return loaded ? &api : nullptr;
}
