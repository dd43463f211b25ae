// The connection to the sound server's mixer (mp3/playback/master_mute.cpp).
#pragma once

#include "master_mute.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

struct MuteControl {
    mastermute::Session server;  // connection to the sound server
    bool connected = false;
    std::string sink;            // its default sink
};

// The answer of one switch, shared by the window's thread and the mute thread.
struct MuteAnswer {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<int> result;
    bool abandoned = false;  // the window went on without it
};
