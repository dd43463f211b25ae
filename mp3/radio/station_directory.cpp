/*
 * Turns searches and play reports into jobs for one worker thread, where each job asks the
 * candidate servers in turn until one gives a usable reply. The jobs share a Worker, so the server
 * order and a lookup still under way carry over from one job to the next. Every search raises
 * generation_, which makes the older ones stale: they give up between steps, and a result already
 * queued is dropped on arrival. Results travel back through a queued call, so the signals are
 * emitted on this object's thread and not on the worker's.
 */
#include "radio/station_directory.h"

#include "http_fetch.h"
#include "radio/directory_servers.h"
#include "serial_worker.h"

#include <QUrl>
#include <chrono>
#include <future>
#include <thread>

struct StationDirectory::Worker {
    QByteArray root;           // fixed server; empty: the servers found
    QList<QByteArray> servers; // in the order they are tried; the last good one first
    ServerFinder find = discoverDirectoryServers;
    std::shared_future<QList<QByteArray>> finding;  // servers being found

    // The servers to try; empty when none is found or `stop` came first. They are found on a
    // thread of their own, since the resolver cannot be interrupted: ending the directory
    // does not wait for it.
    QList<QByteArray> candidates(const std::function<bool()>& stop)
    {
        if (!root.isEmpty())
            return {root};
        if (!servers.isEmpty())
            return servers;
        // The future outlives a stopped wait: a job that follows a cancelled one waits for the
        // same lookup instead of starting a second thread.
        if (!finding.valid()) {
            auto promise = std::make_shared<std::promise<QList<QByteArray>>>();
            finding = promise->get_future().share();
            // The detached thread holds its own copies of the promise and the finder and touches
            // nothing of Worker, so it may finish after the directory is gone.
            std::thread([promise, find = find] { promise->set_value(find()); }).detach();
        }
        // The wait is cut into 20 ms slices so that stop() is noticed soon.
        while (finding.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            if (stop())
                return {};
        servers = finding.get();
        // Dropping the future lets an empty result be retried: with servers still empty, the next
        // job starts a new lookup.
        finding = {};
        return servers;
    }

    // A server that answered well is asked first next time.
    void answered(const QByteArray& server)
    {
        // With A, B, C in the list and B answering, the order becomes B, A, C. A fixed root is not
        // in the list, so nothing changes for it.
        if (servers.removeOne(server))
            servers.prepend(server);
    }
};

StationDirectory::StationDirectory(QString root, QByteArray agent, QObject* parent)
    : QObject(parent), agent_(std::move(agent)), worker_(std::make_shared<Worker>()),
      thread_(std::make_unique<SerialWorker>())
{
    // The request paths begin with a slash, so one at the end of the root would be doubled.
    while (root.endsWith(u'/'))
        root.chop(1);
    worker_->root = root.toUtf8();
}

StationDirectory::~StationDirectory()
{
    // The flag has to be set before the wait for the worker, or a running fetch would go on to its
    // limits. The thread ends here because its jobs use this object's members.
    ending_ = true;
    thread_.reset();
}

void StationDirectory::setServerFinder(ServerFinder find)
{
    // Posted as a job because only the worker thread may touch these fields once it runs.
    thread_->post([worker = worker_, find = std::move(find)] {
        worker->find = find;
        worker->servers.clear();
        worker->finding = {};
    });
}

void StationDirectory::setLimits(long connectMs, long totalMs, qint64 maxBytes)
{
    connectMs_ = connectMs;
    totalMs_ = totalMs;
    maxBytes_ = maxBytes;
}

QByteArray StationDirectory::searchPath(const QString& term, const QString& countryCode, int offset) const
{
    const QString trimmed = term.trimmed();
    // "# jazz" becomes tag=jazz, while "jazz" becomes name=jazz.
    const bool tag = trimmed.startsWith(u'#');
    QByteArray path = "/json/stations/search?";
    path += tag ? "tag=" + QUrl::toPercentEncoding(trimmed.mid(1).trimmed())
                : "name=" + QUrl::toPercentEncoding(trimmed);
    if (!countryCode.isEmpty())
        path += "&countrycode=" + QUrl::toPercentEncoding(countryCode);
    path += "&order=votes&reverse=true&hidebroken=true&limit=" + QByteArray::number(kPage)
            + "&offset=" + QByteArray::number(offset);
    return path;
}

void StationDirectory::search(const QString& term, const QString& countryCode, int offset)
{
    const int generation = ++generation_;
    // Limits are copied here on the caller's thread, so a later setLimits does not reach a search
    // already posted.
    FetchRequest request{{}, agent_, "application/json", connectMs_, totalMs_, maxBytes_};
    const QByteArray path = searchPath(term, countryCode, offset);
    thread_->post([this, generation, request, path, offset, worker = worker_]() mutable {
        const auto stale = [this, generation] { return ending_ || generation != generation_; };
        if (stale())
            return;
        DirectoryAnswer answer;
        const QList<QByteArray> servers = worker->candidates(stale);
        if (stale())
            return;
        for (const QByteArray& server : servers) {
            request.url = server + path;
            const FetchResult result = fetchBytes(request, stale);
            if (stale())
                return;
            answer = result.ok ? readDirectoryAnswer(result.body) : DirectoryAnswer{};
            if (answer.ok) {
                worker->answered(server);
                break;
            }
        }
        QMetaObject::invokeMethod(this, [this, generation, offset, answer = std::move(answer)] {
            // Checked once more because a newer search may have begun while this call waited in
            // the queue.
            if (generation != generation_)
                return;
            if (answer.ok)
                emit found(answer.stations, offset, answer.listed);
            else
                emit failed();
        }, Qt::QueuedConnection);
    });
}

void StationDirectory::reportPlay(const QString& uuid)
{
    // Unlike a search, a report is not tied to generation_: a new search does not cancel it, only
    // the end of the directory does.
    FetchRequest request{{}, agent_, "application/json", connectMs_, totalMs_, 64 * 1024};
    const QByteArray path = "/json/url/" + QUrl::toPercentEncoding(uuid);
    thread_->post([this, request, path, worker = worker_]() mutable {
        const auto ending = [this] { return ending_.load(); };
        for (const QByteArray& server : worker->candidates(ending)) {
            request.url = server + path;
            if (fetchBytes(request, ending).ok || ending())
                return;
        }
    });
}
