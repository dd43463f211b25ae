#include "reaper.h"

#include "registry.h"

Reaper::~Reaper()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    posted_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void Reaper::start()
{
    std::lock_guard lock(mutex_);
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
}

void Reaper::post(std::uint32_t handle)
{
    {
        std::lock_guard lock(mutex_);
        handles_.push_back(handle);
    }
    posted_.notify_one();
}

void Reaper::run()
{
    std::vector<std::uint32_t> due;
    due.reserve(8);
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (handles_.empty()) {
            posted_.wait(lock);
            continue;
        }
        due.swap(handles_);
        lock.unlock();
        for (auto handle : due)
            registry().remove(handle);
        due.clear();
        lock.lock();
    }
}
