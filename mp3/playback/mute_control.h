// The connection to the sound server's mixer (mp3/playback/master_mute.cpp).
#pragma once

#include "master_mute.h"

#include <string>

struct MuteControl {
    mastermute::Session server;  // connection to the sound server
    bool connected = false;
    std::string sink;            // its default sink
};
