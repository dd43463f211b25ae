// One HTTP or HTTPS GET into memory on libcurl, on the calling thread (a worker's), bounded in
// size and time. Certificates are checked; only http and https are spoken, redirects too.
#pragma once

#include <QByteArray>
#include <functional>

struct FetchRequest {
    QByteArray url;
    QByteArray agent;          // the User-Agent header
    QByteArray accept = "*/*";
    long connectMs = 5000;
    long totalMs = 10000;      // the whole transfer, from the start
    qint64 maxBytes = 4 * 1024 * 1024;
};

struct FetchResult {
    bool ok = false;           // the whole body arrived with a success status
    long status = 0;           // the HTTP status, 0 when there was no answer
    QByteArray body;
};

// `cancelled` is asked while the transfer runs; true ends it (ok stays false).
FetchResult fetchBytes(const FetchRequest& request, const std::function<bool()>& cancelled = {});
