// Work the output's thread may not do itself. Auto-free streams that played out are freed
// here: the mixer finds them on the output's thread, where nothing may be freed or joined,
// and posts their handles. End syncs are called here, with no engine lock held.
#pragma once

#include "engine.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class Reaper {
public:
    Reaper() { work_.reserve(8); }
    ~Reaper();
    // Starts the thread once; before the first post().
    void start();
    // Any thread; takes only the reaper's own short lock. No allocation while fewer than
    // eight posts wait.
    void post(std::uint32_t handle);
    // Calls `proc(sync, handle, nullptr, user)` on the reaper's thread.
    void postCall(SYNCPROC proc, std::uint32_t sync, std::uint32_t handle, void* user);
    // Drops the calls posted for `handle` (0: for every handle) and waits for one that runs,
    // so that none comes after the stream is freed. Not from within a call.
    void forgetCalls(std::uint32_t handle);

private:
    struct Work {
        std::uint32_t handle;
        SYNCPROC proc;  // nullptr: free the stream
        std::uint32_t sync;
        void* user;
    };
    void add(const Work& work);
    void run();

    std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable called_;
    std::uint32_t calling_ = 0;  // the handle whose call runs, 0 for none
    std::vector<Work> work_;
    bool stop_ = false;
    std::thread thread_;
};
