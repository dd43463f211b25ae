/*
 * Sets the options that fetchBytes and HttpGet share; each adds its own timeouts and extras
 * afterwards. libcurl copies the address and agent, but the headers and both data pointers must
 * stay valid until the transfer ends.
 */
#include "http_options.h"

void setHttpGetOptions(const CurlLibrary& lib, CURL* curl, const HttpGetOptions& options)
{
    lib.easy_setopt(curl, CURLOPT_URL, options.url);
    lib.easy_setopt(curl, CURLOPT_HTTPHEADER, options.headers);
    lib.easy_setopt(curl, CURLOPT_USERAGENT, options.agent);
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(curl, CURLOPT_MAXREDIRS, options.maxRedirects);
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to match the host name.
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals, which do not suit transfers on worker threads.
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectMs);
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, options.write);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, options.writeData);
    // libcurl calls the progress function only when this is 0; without it, cancelling would have
    // no effect.
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, options.progress);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, options.progressData);
}
