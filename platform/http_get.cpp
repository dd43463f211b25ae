/*
 * Downloads one address into a file on a worker thread and reports back through the event loop.
 * start copies the settings into a Job, run opens the file and calls transfer, and libcurl calls
 * writeBody for data and checkCancel for the stop flag. The result is queued to finish, which
 * clears busy_ and emits the signal on the object's own thread. Of the object's fields the worker
 * reads just the atomic cancel_.
 */
#include "http_get.h"

#include "curl_library.h"
#include "file_name.h"

#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Owned by the worker, so setters called during a transfer affect only the next one.
struct HttpGet::Job {
    QByteArray url;
    QString fileName;
    QByteArray accept;
    QByteArray agent;
    long connectMs;
    long stallSeconds;
    qint64 maxBytes;
};

namespace {

struct Target {
    int fd = -1;
    qint64 written = 0;
    qint64 maxBytes = 0;
    bool failed = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* target = static_cast<Target*>(user);
    const size_t total = size * count;
    // Tested before writing, so a chunk that would pass the limit is refused whole: with 90 of 100
    // bytes written, 10 more fit and 11 do not.
    if (target->written + qint64(total) > target->maxBytes)
        return 0;  // aborts the transfer
    size_t done = 0;
    while (done < total) {
        // write may take only part of the chunk, so the loop continues from what is done.
        const ssize_t n = ::write(target->fd, data + done, total - done);
        if (n < 0) {
            target->failed = true;
            return 0;
        }
        done += size_t(n);
    }
    target->written += qint64(total);
    return total;
}

int checkCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero return makes libcurl abort; it calls this only because CURLOPT_NOPROGRESS is set
    // to 0.
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// Runs one GET into the open file; true when the whole reply arrived with a success status.
bool transfer(const HttpGet::Job& job, Target& target, std::atomic<bool>& cancel)
{
    const CurlLibrary* lib = curlLibrary();
    CURL* curl = lib ? lib->easy_init() : nullptr;
    if (!curl)
        return false;
    curl_slist* headers = nullptr;
    headers = lib->slist_append(headers, ("Accept: " + job.accept).constData());
    headers = lib->slist_append(headers, "Cache-Control: no-cache");
    headers = lib->slist_append(headers, "Pragma: no-cache");

    lib->easy_setopt(curl, CURLOPT_URL, job.url.constData());
    lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    lib->easy_setopt(curl, CURLOPT_USERAGENT, job.agent.constData());
    lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // A status of 400 or above becomes an error instead of an error page saved as the file.
    lib->easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl's timeouts from using signals, which do not suit a worker thread.
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, job.connectMs);
    // Below one byte per second for stallSeconds counts as stalled and ends the transfer.
    lib->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, job.stallSeconds);
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    lib->easy_setopt(curl, CURLOPT_WRITEDATA, &target);
    lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancel);
    lib->easy_setopt(curl, CURLOPT_XFERINFODATA, &cancel);

    const CURLcode result = lib->easy_perform(curl);
    // The handle refers to this list during the transfer, so it is freed only afterwards.
    lib->slist_free_all(headers);
    lib->easy_cleanup(curl);
    return result == CURLE_OK && !target.failed;
}
}  // namespace

HttpGet::HttpGet(QObject* parent) : QObject(parent) {}

HttpGet::~HttpGet()
{
    // The flag must be set before the join, or the wait would last as long as the transfer.
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

void HttpGet::setLimits(int connectMs, int stallMs, qint64 maxBytes)
{
    connectMs_ = connectMs;
    stallMs_ = stallMs;
    maxBytes_ = maxBytes;
}

void HttpGet::start()
{
    if (busy_)
        return;
    // Assigning to a thread that is still joinable would terminate the program.
    if (worker_.joinable())
        worker_.join();  // the previous transfer has already posted its result
    busy_ = true;
    cancel_ = false;
    // The stall time is rounded up to whole seconds: 1500 ms gives 2, and 1 ms gives 1 rather than
    // 0, which would switch the limit off.
    Job job{url_.toUtf8(),
            fileName_,
            acceptTypes_.toUtf8(),
            agent_.toUtf8(),
            long(connectMs_),
            long((stallMs_ + 999) / 1000),
            maxBytes_};
    worker_ = std::thread(&HttpGet::run, this, std::move(job));
}

void HttpGet::run(HttpGet* self, Job job)
{
    Target target;
    target.maxBytes = job.maxBytes;
    bool ok = false;
    const QByteArray path = fileNameBytes(job.fileName);
    target.fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (target.fd >= 0) {
        ok = transfer(job, target, self->cancel_);
        // A write error may show up only at close, so it counts against success.
        if (::close(target.fd) != 0)
            ok = false;
    }
    if (self->cancel_)
        return;
    const qint64 size = target.written;
    const QString fileName = job.fileName;
    QMetaObject::invokeMethod(
        self, [self, ok, fileName, size] { self->finish(ok, fileName, size); },
        Qt::QueuedConnection);
}

void HttpGet::finish(bool ok, const QString& fileName, qint64 size)
{
    // Cleared before the signal, so a connected slot can call start again at once.
    busy_ = false;
    if (ok)
        emit doneFile(fileName, size);
    else
        emit error();
}
