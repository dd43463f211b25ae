// Runs tasks one after another, in the order given, on a thread of its own.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class SerialWorker {
public:
    SerialWorker();
    // Runs what is still queued, then ends the thread.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Ignored once cancel() has run.
    void post(std::function<void()> task);
    // Drops what is queued and waits for the task that runs; the thread ends with the worker.
    // Not from a task.
    void cancel();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::condition_variable idle_;
    bool ending_ = false;
    bool cancelled_ = false;
    bool running_ = false;
    std::thread thread_;
};
