#include "http_get.h"

#include <QFile>
#include <cstdio>
#include <curl/curl.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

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
    if (target->written + qint64(total) > target->maxBytes)
        return 0;  // aborts the transfer
    size_t done = 0;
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

int checkCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// Runs one GET into the open file; true when the whole reply arrived with a success status.
bool transfer(const HttpGet::Job& job, Target& target, std::atomic<bool>& cancel)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Accept: " + job.accept).constData());
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");

    curl_easy_setopt(curl, CURLOPT_URL, job.url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, job.agent.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, job.connectMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, job.stallSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancel);

    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result == CURLE_OK && !target.failed;
}
}  // namespace

HttpGet::HttpGet(QObject* parent) : QObject(parent)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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
    if (busy_)
        return;
    if (worker_.joinable())
        worker_.join();  // the previous transfer has already posted its result
    busy_ = true;
    cancel_ = false;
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
    const QByteArray path = QFile::encodeName(job.fileName);
    target.fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (target.fd >= 0) {
        ok = transfer(job, target, self->cancel_);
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
    busy_ = false;
    if (ok)
        emit doneFile(fileName, size);
    else
        emit error();
}
