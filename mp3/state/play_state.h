// What plays: the player's play state.
#pragma once

#include <cstdint>

enum class Spielstatus : std::uint8_t {
    song = 0,     // a song plays
    nichts = 1,   // nothing plays: stopped, paused or ended (the value at start)
    radio = 2,    // a radio station plays
    schluss = 3,  // schluss mode: the song's last 15 seconds play while Alt is held
};
