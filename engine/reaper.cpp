/*
 * One thread takes work in posting order: it either calls a sync procedure or removes a handle,
 * both with the mutex released so the work may post again. What is still queued when the reaper is
 * destroyed is dropped.
 */
#include "reaper.h"

#include "handle_table.h"

Reaper::~Reaper()
{
    {
        // Set under the mutex, or run() could test stop_, miss the notification and wait for good.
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

void Reaper::post(std::uint32_t handle) { add(Work{handle, nullptr, 0, nullptr}); }

void Reaper::postCall(SYNCPROC proc, std::uint32_t sync, std::uint32_t handle, void* user)
{
    add(Work{handle, proc, sync, user});
}

void Reaper::forgetCalls(std::uint32_t handle)
{
    std::unique_lock lock(mutex_);
    std::erase_if(work_, [&](const Work& w) { return w.proc && (handle == 0 || w.handle == handle); });
    // A call that frees its own stream arrives here on this thread; waiting for itself would never
    // end.
    if (std::this_thread::get_id() == thread_.get_id())
        return;
    called_.wait(lock, [&] { return calling_ == 0 || (handle != 0 && calling_ != handle); });
}

void Reaper::add(const Work& work)
{
    {
        std::lock_guard lock(mutex_);
        work_.push_back(work);
    }
    posted_.notify_one();
}

void Reaper::run()
{
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (work_.empty()) {
            posted_.wait(lock);
            continue;
        }
        const Work work = work_.front();
        work_.erase(work_.begin());
        // Set before unlocking, so forgetCalls() sees the call as running once it has left the
        // queue.
        calling_ = work.proc ? work.handle : 0;
        lock.unlock();
        if (work.proc)
            work.proc(work.sync, work.handle, nullptr, work.user);
        else
            handleTable().remove(work.handle);
        lock.lock();
        calling_ = 0;
        called_.notify_all();
    }
}
