// A small HTTP server on 127.0.0.1 for the radio tests, on threads of its own. It serves fixed
// replies per path and injects faults: error status, redirect, no answer at all, a stall after
// the headers, a connection closed in the middle of the body, and endless MP3 streams with
// (possibly garbage) ICY metadata.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace radiotest {

struct Reply {
    enum class Kind {
        Whole,          // status, headers and the whole body
        StallAfterHead, // headers (with a Content-Length), then nothing until the client leaves
        CloseMidBody,   // headers with the full Content-Length, half the body, then close
        Stream,         // endless MP3 data paced at about 16 kB/s, ICY metadata if asked
        Silent,         // reads the request, never answers until the client leaves
    };
    Kind kind = Kind::Whole;
    int status = 200;
    QByteArray contentType = "text/plain";
    QByteArray body;               // Whole, CloseMidBody: the body; Stream: the MP3 data looped
    QByteArray location;           // a redirect's target
    QList<QByteArray> metaBlocks;  // Stream: metadata blocks sent in turn (raw, unpadded)
    int metaInterval = 8192;       // Stream: audio bytes between two metadata blocks
    bool metaOnce = false;         // Stream: each block sent once, then empty ones (the last stays)
};

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool listening() const { return listenFd_ >= 0; }
    int port() const { return port_; }
    QByteArray url(const QByteArray& path) const;

    // A path without a query ("/search") also answers requests of it with any query.
    void set(const QByteArray& path, Reply reply);
    void serve(const QByteArray& path, const QByteArray& body, int status = 200);
    void redirect(const QByteArray& path, const QByteArray& target);

    // Head lines of every request received so far (request line first), in order.
    QList<QByteArray> requests() const;
    int requestCount(const QByteArray& path) const;
    // Connections that are still being served.
    int openConnections() const { return open_; }

private:
    void acceptLoop();
    void handle(int fd);
    Reply replyFor(const QByteArray& path) const;

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> open_{0};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    QMap<QByteArray, Reply> replies_;
    QList<QByteArray> requests_;
};

// Metadata as a station sends it: StreamTitle='...';StreamUrl='';
QByteArray streamTitleMeta(const QByteArray& title);

}  // namespace radiotest
