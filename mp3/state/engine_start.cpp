/*
 * Wraps the blocking engine calls as tasks for one process-wide queue, whose worker thread starts
 * on demand and ends when the queue runs empty. EngineStart's own post counts a task as pending
 * until it has run, so that the destructor can wait for tasks that still use `this`. Outcomes come
 * back as signals emitted on the worker; the first one is also kept under the mutex for result().
 */
#include "engine_start.h"

#include "engine.h"

#include <deque>
#include <pthread.h>
#include <thread>
#include <utility>

namespace {

// The process's one queue of engine starts and frees: the engine is one.
class LifecycleQueue {
public:
    ~LifecycleQueue()
    {
        std::thread ended;
        {
            std::lock_guard lock(mutex_);
            ended = std::move(thread_);
        }
        if (ended.joinable())
            ended.join();
    }

    void post(std::function<void()> task)
    {
        // One lock covers the push and the look at running_, as it covers drain's last look at the
        // queue: a task is either found by the running worker or starts a new one.
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (running_)
            return;
        // A thread that let go of running_ has nothing left to do but end.
        if (thread_.joinable())
            thread_.join();
        running_ = true;
        thread_ = std::thread([this] { drain(); });
    }

private:
    void drain()
    {
        ::pthread_setname_np(::pthread_self(), "mp3-start");
        std::unique_lock lock(mutex_);
        while (!tasks_.empty()) {
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            // Unlocked while the task runs, so that post does not wait out a slow connection.
            lock.unlock();
            task();
            lock.lock();
        }
        running_ = false;
    }

    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    bool running_ = false;
    std::thread thread_;
};

LifecycleQueue& lifecycleQueue()
{
    static LifecycleQueue queue;
    return queue;
}

EngineStart::Result connectEngine()
{
    const bool ok = BASS_Init(-1, 44100, 0, nullptr, nullptr);
    return {ok, ok ? BASS_OK : BASS_ErrorGetCode()};
}

}  // namespace

EngineStart::~EngineStart()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_ == 0; });
}

void EngineStart::post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        ++pending_;
    }
    lifecycleQueue().post([this, task = std::move(task)] {
        task();
        std::lock_guard lock(mutex_);
        --pending_;
        // Notified with the mutex still held: the waiting destructor cannot go on to destroy idle_
        // before this call is over.
        idle_.notify_all();
    });
}

void EngineStart::run()
{
    {
        std::lock_guard lock(mutex_);
        if (std::exchange(started_, true))
            return;
    }
    post([this] {
        const Result r = connectEngine();
        {
            std::lock_guard lock(mutex_);
            // Stored before the signal, so that a slot of `finished` already finds it in result().
            result_ = r;
        }
        emit finished(r.ok, r.fehler);
    });
}

void EngineStart::renew(bool connect)
{
    post([this, connect] {
        BASS_Free();
        const Result r = connect ? connectEngine() : Result{true, BASS_OK};
        emit renewed(r.ok, r.fehler);
    });
}

void EngineStart::release()
{
    post([] { BASS_Free(); });
}

std::optional<EngineStart::Result> EngineStart::result() const
{
    std::lock_guard lock(mutex_);
    return result_;
}
