// Frees auto-free streams that played out. The mixer finds them on the output's thread, where
// nothing may be freed or joined; it posts their handles here and a thread of the reaper's own
// unregisters them (ending their threads).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class Reaper {
public:
    Reaper() { handles_.reserve(8); }
    ~Reaper();
    // Starts the thread once; before the first post().
    void start();
    // Any thread; takes only the reaper's own short lock. No allocation while fewer than
    // eight handles wait.
    void post(std::uint32_t handle);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<std::uint32_t> handles_;
    bool stop_ = false;
    std::thread thread_;
};
