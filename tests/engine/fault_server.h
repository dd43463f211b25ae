// A tiny HTTP server on 127.0.0.1 for the cases a real radio server will not produce: each
// connection's request head is read, then a script answers on the socket (404, HTML, garbage,
// "ICY 200 OK", odd metadata, a stall, a close in the middle).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FaultServer {
public:
    class Connection {
    public:
        Connection(FaultServer& server, int fd, std::string request) : server_(server), fd_(fd), request_(std::move(request)) {}
        const std::string& request() const { return request_; }
        // Sends everything; false once the peer is gone.
        bool send(const std::string& data);
        // Waits until the server stops or `ms` pass; true when the server stops.
        bool waitForStop(int ms);

    private:
        FaultServer& server_;
        int fd_;
        std::string request_;
    };
    using Script = std::function<void(Connection&)>;

    explicit FaultServer(Script script);
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    std::string url(const std::string& path = "/stream.mp3") const;
    int connections() const { return connections_; }
    std::string lastRequest();

private:
    void acceptLoop();

    Script script_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    std::string lastRequest_;
    std::vector<int> clientFds_;
    std::vector<std::thread> handlers_;
    std::thread acceptor_;
};

// File contents, for answers made of a fixture.
std::string readFile(const std::string& path);
// Audio with ICY metadata put in every `metaint` bytes; metas[i] goes into block i ("" empty).
std::string withIcyMeta(const std::string& audio, std::size_t metaint, const std::vector<std::string>& metas);
