#include "serial_worker.h"

// thread_ is declared last, so the other members exist before run uses them.
SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SerialWorker::cancel()
{
    std::deque<std::function<void()>> dropped;
    {
        std::unique_lock lock(mutex_);
        dropped.swap(tasks_);
        cancelled_ = true;
        idle_.wait(lock, [this] { return !running_; });
    }
    // What the dropped tasks hold goes here, on the caller's thread, with no lock held.
}

void SerialWorker::post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialWorker::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || !tasks_.empty(); });
        if (tasks_.empty())
            return;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        running_ = true;
        lock.unlock();
        task();
        task = nullptr;  // what it holds goes before it counts as done
        lock.lock();
        running_ = false;
        idle_.notify_all();
    }
}
