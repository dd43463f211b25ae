#include "local_http_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace radiotest {

namespace {

constexpr int kBytesPerSecond = 16000;  // 128 kbit/s
constexpr int kBurst = 65536;           // sent at once, as Icecast does for a new listener

// Waits up to ms for the socket to become readable; false on time-out.
bool readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    // A closed or failed connection also counts as readable; the recv that follows then tells
    // which it is.
    return ::poll(&p, 1, ms) > 0;
}

bool sendAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        // send may take only part of the data, hence the loop. Without MSG_NOSIGNAL, writing to a
        // connection the client has closed would raise SIGPIPE and end the whole test process.
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool sendAll(int fd, const QByteArray& data) { return sendAll(fd, data.constData(), data.size()); }

// The client has closed its side (or sent more, which these tests never do).
bool clientGone(int fd)
{
    if (!readable(fd, 0))
        return false;
    char c;
    // Readable with nothing to read means the client closed. A byte that does arrive is consumed
    // here and lost.
    return ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

QByteArray readHead(int fd, const std::atomic<bool>& stopping)
{
    QByteArray head;
    // Reads up to the blank line that ends the headers, or until 16384 bytes have come. Waiting in
    // steps of 50 ms lets it notice stopping. A client that leaves early yields an empty head,
    // which handle does not answer.
    while (!stopping && !head.contains("\r\n\r\n") && head.size() < 16384) {
        if (!readable(fd, 50))
            continue;
        char buf[2048];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return {};
        head.append(buf, n);
    }
    return head;
}

QByteArray statusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

QByteArray metaBlock(const QByteArray& text)
{
    // The first byte gives the length in units of 16 bytes, so the text is rounded up and filled
    // with zeros. A text of 30 bytes needs 2 units: 1 + 32 bytes, the last 2 of them zero. Empty
    // text gives a single zero byte.
    const int blocks = int((text.size() + 15) / 16);
    QByteArray out(1, char(blocks));
    out += text;
    out += QByteArray(blocks * 16 - text.size(), '\0');
    return out;
}

// Sends the MP3 data in a loop, paced, with a metadata block after every metaInterval bytes
// when the client asked for them. Ends when the client leaves or the server stops.
void streamLoop(int fd, const Reply& reply, bool withMeta, const std::atomic<bool>& stopping)
{
    if (reply.body.isEmpty())
        return;
    const auto start = std::chrono::steady_clock::now();
    qint64 sent = 0;
    qsizetype pos = 0;
    int sinceMeta = 0;
    int metaIndex = 0;
    while (!stopping && !clientGone(fd)) {
        const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        const qint64 allowed = kBurst + qint64(elapsed.count() * kBytesPerSecond);
        if (sent >= allowed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        int chunk = int(qMin<qint64>(allowed - sent, 4096));
        if (withMeta)
            chunk = qMin(chunk, reply.metaInterval - sinceMeta);
        chunk = int(qMin<qsizetype>(chunk, reply.body.size() - pos));
        if (!sendAll(fd, reply.body.constData() + pos, chunk))
            return;
        pos = (pos + chunk) % reply.body.size();
        sent += chunk;
        sinceMeta += chunk;
        if (withMeta && sinceMeta == reply.metaInterval) {
            QByteArray block(1, '\0');
            if (!reply.metaBlocks.isEmpty() && !(reply.metaOnce && metaIndex >= reply.metaBlocks.size()))
                block = metaBlock(reply.metaBlocks[metaIndex++ % reply.metaBlocks.size()]);
            if (!sendAll(fd, block))
                return;
            sinceMeta = 0;
        }
    }
}

void waitForClientToLeave(int fd, const std::atomic<bool>& stopping)
{
    while (!stopping && !clientGone(fd))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

QByteArray streamTitleMeta(const QByteArray& title)
{
    return "StreamTitle='" + title + "';StreamUrl='';";
}

LocalHttpServer::LocalHttpServer()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers can run side by side; getsockname then
    // tells which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // If a step fails, the socket is closed and no thread starts, which leaves the destructor
    // nothing to join.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 16) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    listenFd_ = fd;
    port_ = ntohs(addr.sin_port);
    // Started last, because acceptLoop uses listenFd_ at once.
    acceptor_ = std::thread(&LocalHttpServer::acceptLoop, this);
}

LocalHttpServer::~LocalHttpServer()
{
    stopping_ = true;
    // The acceptor must end first, as it could still add workers. The list is then swapped out
    // under the lock but joined without it: a worker needs mutex_ to log its request, so joining
    // while holding it could block for ever.
    if (acceptor_.joinable())
        acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        workers.swap(workers_);
    }
    for (std::thread& t : workers)
        t.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

QByteArray LocalHttpServer::url(const QByteArray& path) const
{
    return "http://127.0.0.1:" + QByteArray::number(port_) + path;
}

void LocalHttpServer::set(const QByteArray& path, Reply reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A later reply for the same path replaces the earlier one.
    replies_[path] = std::move(reply);
}

void LocalHttpServer::serve(const QByteArray& path, const QByteArray& body, int status)
{
    Reply r;
    r.status = status;
    r.body = body;
    set(path, r);
}

void LocalHttpServer::redirect(const QByteArray& path, const QByteArray& target)
{
    Reply r;
    r.status = 302;
    r.location = target;
    set(path, r);
}

QList<QByteArray> LocalHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int LocalHttpServer::requestCount(const QByteArray& path) const
{
    int n = 0;
    for (const QByteArray& head : requests())
        if (head.startsWith("GET " + path + ' '))
            ++n;
    return n;
}

Reply LocalHttpServer::replyFor(const QByteArray& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = replies_.find(path);
    if (it == replies_.end())
        it = replies_.find(path.left(path.indexOf('?')));  // a path served whatever its query
    if (it != replies_.end())
        return *it;
    Reply missing;
    missing.status = 404;
    missing.body = "not found";
    return missing;
}

void LocalHttpServer::acceptLoop()
{
    while (!stopping_) {
        // The short wait lets the loop look at stopping_ about every 50 ms; a plain accept would
        // block the destructor's join.
        if (!readable(listenFd_, 50))
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(mutex_);
        workers_.emplace_back(&LocalHttpServer::handle, this, fd);
    }
}

void LocalHttpServer::handle(int fd)
{
    ++open_;
    const QByteArray head = readHead(fd, stopping_);
    const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
    if (words.size() >= 2) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.append(head);
        }
        const Reply reply = replyFor(words[1]);
        const bool withMeta = head.toLower().contains("\r\nicy-metadata: 1");
        QByteArray out = "HTTP/1.0 " + QByteArray::number(reply.status) + ' ' + statusText(reply.status) + "\r\n";
        out += "Content-Type: " + (reply.kind == Reply::Kind::Stream ? QByteArray("audio/mpeg") : reply.contentType) + "\r\n";
        if (!reply.location.isEmpty())
            out += "Location: " + reply.location + "\r\n";
        if (reply.kind == Reply::Kind::Stream) {
            out += "icy-name: local test\r\n";
            if (withMeta)
                out += "icy-metaint: " + QByteArray::number(reply.metaInterval) + "\r\n";
        } else {
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        }
        out += "\r\n";
        switch (reply.kind) {
        case Reply::Kind::Silent:
            waitForClientToLeave(fd, stopping_);
            break;
        case Reply::Kind::Whole:
            sendAll(fd, out + reply.body);
            break;
        case Reply::Kind::StallAfterHead:
            if (sendAll(fd, out))
                waitForClientToLeave(fd, stopping_);
            break;
        case Reply::Kind::CloseMidBody:
            sendAll(fd, out + reply.body.left(reply.body.size() / 2));
            break;
        case Reply::Kind::Stream:
            if (sendAll(fd, out))
                streamLoop(fd, reply, withMeta, stopping_);
            break;
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    --open_;
}

}  // namespace radiotest
