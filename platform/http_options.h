// The options every GET of the player's downloads sets on a libcurl handle: http and https
// only (also after redirects), redirects followed, no signals, a connect time-out, the body
// handed to a write callback and a progress callback that can cancel.
#pragma once

#include "curl_library.h"

struct HttpGetOptions {
    const char* url;
    curl_slist* headers;
    const char* agent;
    long maxRedirects;
    long connectMs;
    curl_write_callback write;
    void* writeData;
    curl_xferinfo_callback progress;
    void* progressData;
};

void setHttpGetOptions(const CurlLibrary& lib, CURL* curl, const HttpGetOptions& options);
