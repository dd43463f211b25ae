/*
 * Downloads an address into a file on a worker thread. start copies the settings into a Job and
 * launches run, which opens the file, lets transfer fill it through writeBody and posts the
 * outcome. finish then runs on the object's own thread, stores the result and emits the signal.
 * While it works, the thread reads only cancel_ from the object.
 */
#include "http_get.h"

#include "curl_failure.h"
#include "curl_library.h"
#include "http_options.h"
#include "engine.h"
#include "file_name.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Being the worker's own copy, it lets the setters be called during a transfer without a lock;
// they take effect at the next start.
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

// Shared by transfer and writeBody. The two flags tell apart failures that libcurl reports alike,
// as a write error.
struct Target {
    int fd = -1;
    qint64 written = 0;
    qint64 maxBytes = 0;
    bool failed = false;    // writing the file failed
    bool tooLarge = false;  // the reply exceeds maxBytes
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* target = static_cast<Target*>(user);
    const size_t total = size * count;
    // A chunk that would pass the limit is refused whole: with maxBytes 100 and 90 written, 20
    // more bytes leave the file at 90.
    if (target->written + qint64(total) > target->maxBytes) {
        target->tooLarge = true;
        return 0;  // aborts the transfer
    }
    size_t done = 0;
    // write may take fewer bytes than asked, so the rest is offered again.
    while (done < total) {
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

// libcurl calls this also while no data arrives, so a stalled transfer can be cancelled too.
int checkCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

struct Outcome {
    int failure = BASS_OK;  // an engine error code
    QString detail;
};

// Runs one GET into the open file; BASS_OK when the whole reply arrived with a success status.
Outcome transfer(const HttpGet::Job& job, Target& target, std::atomic<bool>& cancel)
{
    const CurlLibrary* lib = curlLibrary();
    if (!lib)
        return {BASS_ERROR_NOLIB, QStringLiteral("libcurl.so.4")};
    CURL* curl = lib->easy_init();
    if (!curl)
        return {BASS_ERROR_MEM, QString()};
    // Starts empty, so that an empty text afterwards means libcurl gave no message of its own. It
    // must outlive the handle, which keeps a pointer to it.
    char message[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    headers = lib->slist_append(headers, ("Accept: " + job.accept).constData());
    headers = lib->slist_append(headers, "Cache-Control: no-cache");
    headers = lib->slist_append(headers, "Pragma: no-cache");

    setHttpGetOptions(*lib, curl,
                      {job.url.constData(), headers, job.agent.constData(), 10L, job.connectMs, writeBody, &target,
                       checkCancel, &cancel});
    // Makes a status of 400 or above a failure, so that an error page does not end up in the file
    // as the download.
    lib->easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Less than one byte a second for stallSeconds ends the transfer. There is no limit on the
    // total time, so a slow but steady download may finish.
    lib->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, job.stallSeconds);
    lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, message);

    const CURLcode result = lib->easy_perform(curl);
    long status = 0;
    lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib->slist_free_all(headers);
    lib->easy_cleanup(curl);
    // The flags come before libcurl's result, which would only say that the write function failed.
    if (target.failed)
        return {BASS_ERROR_UNKNOWN, QStringLiteral("the file could not be written")};
    if (target.tooLarge)
        return {BASS_ERROR_NET, QStringLiteral("reply larger than %1 bytes").arg(target.maxBytes)};
    if (result != CURLE_OK)
        return {errorOfCurl(result, status), QString::fromUtf8(*message ? message : lib->easy_strerror(result))};
    return {};
}
}  // namespace

HttpGet::HttpGet(QObject* parent) : QObject(parent) {}

// The worker uses this object, so it has to end first. Destroying a joinable std::thread would
// also terminate the program.
HttpGet::~HttpGet()
{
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
    // busy_ is read and written only on the object's thread, so it needs no lock.
    if (busy_)
        return;
    // A thread that has finished stays joinable, and assigning to a joinable std::thread
    // terminates the program.
    if (worker_.joinable())
        worker_.join();  // the previous transfer has already posted its result
    busy_ = true;
    cancel_ = false;
    // The stall limit is rounded up to whole seconds, the unit libcurl takes: 1500 ms becomes 2
    // and 1 ms becomes 1, not 0, which would switch the check off.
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
    Outcome outcome{BASS_ERROR_UNKNOWN, QString()};
    const QByteArray path = fileNameBytes(job.fileName);
    // A file already there is emptied before the transfer begins; a new one is open to its owner
    // only.
    target.fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (target.fd >= 0) {
        outcome = transfer(job, target, self->cancel_);
        // close can still report a failed write. It replaces only a success, so an earlier reason
        // is kept.
        if (::close(target.fd) != 0 && outcome.failure == BASS_OK)
            outcome = {BASS_ERROR_UNKNOWN, QString::fromLocal8Bit(std::strerror(errno))};
    } else {
        outcome.detail = QStringLiteral("the file could not be made: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    // Only the destructor sets cancel_, so no one is left to take a result.
    if (self->cancel_)
        return;
    const qint64 size = target.written;
    const QString fileName = job.fileName;
    // The values are captured by copy, because job and target are gone when the queued call runs.
    QMetaObject::invokeMethod(
        self, [self, outcome, fileName, size] { self->finish(outcome.failure, outcome.detail, fileName, size); },
        Qt::QueuedConnection);
}

void HttpGet::finish(int failure, const QString& detail, const QString& fileName, qint64 size)
{
    // The state is set before the signal, so a slot can read failure() or call start() again at
    // once.
    busy_ = false;
    failure_ = failure;
    failureDetail_ = detail;
    if (failure == BASS_OK)
        emit doneFile(fileName, size);
    else
        emit error();
}
