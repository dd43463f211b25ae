// libcurl, loaded on first use: a player that never opens a URL does not load libcurl and
// its TLS, authentication and directory libraries at start-up.
#pragma once

#include <curl/curl.h>

struct CurlLibrary {
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    void (*easy_cleanup)(CURL*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned, int, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_wakeup)(CURLM*);
    CURLMcode (*multi_cleanup)(CURLM*);
};

// The loaded and globally initialised library; nullptr when it cannot be loaded. The first
// call loads it; any thread may call.
const CurlLibrary* curlLibrary();
