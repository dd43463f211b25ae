/*
 * Listens on a loopback port and runs the given script once per accepted connection, on a thread
 * of its own, after reading the request up to its blank line. The accept loop, the handlers and
 * the destructor share the socket list and the stop flag under one mutex. The destructor wakes
 * blocked scripts and joins the threads, so a script must return once its sends fail or its wait
 * reports the stop.
 */
#include "fault_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

FaultServer::FaultServer(Script script) : script_(std::move(script))
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one, for url().
    addr.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listenFd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

FaultServer::~FaultServer()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that waitForStop cannot miss the notification between testing the
        // flag and going to sleep.
        stopping_ = true;
        for (int fd : clientFds_)
            ::shutdown(fd, SHUT_RDWR);
    }
    stopped_.notify_all();
    // The acceptor goes first: it alone adds to handlers_, so the loop below walks a vector that
    // no longer changes.
    acceptor_.join();
    for (auto& t : handlers_)
        t.join();
    ::close(listenFd_);
}

std::string FaultServer::url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

std::string FaultServer::lastRequest()
{
    std::lock_guard lock(mutex_);
    return lastRequest_;
}

void FaultServer::acceptLoop()
{
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms timeout bounds how long the loop takes to notice stopping_.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++connections_;
        std::lock_guard lock(mutex_);
        clientFds_.push_back(fd);
        handlers_.emplace_back([this, fd] {
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, std::size_t(n));
            }
            {
                std::lock_guard lock(mutex_);
                lastRequest_ = request;
            }
            Connection c(*this, fd, request);
            script_(c);
            ::shutdown(fd, SHUT_RDWR);
            // Closing and erasing under one lock keeps the destructor from shutting down a
            // descriptor number that has already been reused.
            std::lock_guard lock(mutex_);
            ::close(fd);
            std::erase(clientFds_, fd);
        });
    }
}

bool FaultServer::Connection::send(const std::string& data)
{
    std::size_t at = 0;
    while (at < data.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // end the test process.
        ssize_t n = ::send(fd_, data.data() + at, data.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        at += std::size_t(n);
    }
    return true;
}

bool FaultServer::Connection::waitForStop(int ms)
{
    std::unique_lock lock(server_.mutex_);
    return server_.stopped_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return server_.stopping_.load(); });
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string withIcyMeta(const std::string& audio, std::size_t metaint, const std::vector<std::string>& metas)
{
    std::string out;
    std::size_t block = 0;
    for (std::size_t at = 0; at + metaint <= audio.size(); at += metaint) {
        out += audio.substr(at, metaint);
        std::string meta = block < metas.size() ? metas[block] : "";
        ++block;
        // The length byte counts units of 16, rounded up: 20 characters give n = 2 and are padded
        // to 32 bytes, while an empty text gives a lone zero byte. One byte limits a text to 255 *
        // 16 = 4080 bytes.
        std::size_t n = (meta.size() + 15) / 16;
        out += char(n);
        meta.resize(n * 16, '\0');
        out += meta;
    }
    // The tail shorter than metaint follows without a metadata block.
    out += audio.substr(audio.size() - audio.size() % metaint);
    return out;
}
