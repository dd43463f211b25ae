/*
 * Runs one GET on the calling thread and gathers the reply in memory. collect appends each chunk
 * to the result's body through Sink, while progress asks the caller's function whether to stop;
 * either can end the transfer. The body is kept only on success.
 */
#include "http_fetch.h"

#include "curl_library.h"
#include "http_options.h"

namespace {
struct Sink {
    QByteArray* body;
    qint64 maxBytes;
};

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t total = size * count;
    // Tested before appending, so the body never exceeds the limit: with maxBytes 10 and 8 bytes
    // held, a chunk of 3 is refused, a chunk of 2 accepted.
    if (sink->body->size() + qint64(total) > sink->maxBytes)
        return 0;  // aborts the transfer
    sink->body->append(data, qsizetype(total));
    return total;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancelled = static_cast<const std::function<bool()>*>(user);
    // An empty function never cancels; a non-zero result makes libcurl abort.
    return (*cancelled && (*cancelled)()) ? 1 : 0;
}
}  // namespace

FetchResult fetchBytes(const FetchRequest& request, const std::function<bool()>& cancelled)
{
    FetchResult result;
    const CurlLibrary* lib = curlLibrary();
    CURL* curl = lib ? lib->easy_init() : nullptr;
    if (!curl)
        return result;
    curl_slist* headers = lib->slist_append(nullptr, ("Accept: " + request.accept).constData());
    Sink sink{&result.body, request.maxBytes};

    setHttpGetOptions(*lib, curl,
                      {request.url.constData(), headers, request.agent.constData(), 5L, request.connectMs, collect, &sink,
                       progress, const_cast<std::function<bool()>*>(&cancelled)});
    lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.totalMs);
    lib->easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // what libcurl can decode

    const CURLcode code = lib->easy_perform(curl);
    lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // libcurl does not copy the header list, so it is freed only after the transfer.
    lib->slist_free_all(headers);
    lib->easy_cleanup(curl);
    // libcurl reports CURLE_OK for a 404 page too, so the status is tested as well.
    result.ok = code == CURLE_OK && result.status >= 200 && result.status < 300;
    if (!result.ok)
        result.body.clear();
    return result;
}
