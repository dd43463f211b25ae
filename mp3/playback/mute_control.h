// The form's connection to the sound server's mixer (mp3/playback/master_mute.cpp).
#pragma once

#include "master_mute.h"
#include "state/TForm1.h"

#include <string>

struct TForm1::MuteControl {
    mastermute::Session server;  // connection to the sound server
    bool connected = false;
    std::string sink;            // its default sink
};
