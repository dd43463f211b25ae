// Plays an MP3 file (whole-file stream, auto-free) or a station's address (URL stream) through
// the sound server for a number of seconds, as the player does, then frees the engine.
// Usage: engine_play_bench FILE|URL SECONDS
#include "engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE.mp3|URL SECONDS\n", argv[0]);
        return 2;
    }
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
        std::fprintf(stderr, "no sound server\n");
        return 1;
    }
    const bool url = std::strncmp(argv[1], "http://", 7) == 0;
    std::uint32_t h = url ? BASS_StreamCreateURL(argv[1], 0, BASS_STREAM_STATUS, nullptr, nullptr)
                          : BASS_StreamCreateFile(false, argv[1], 0, 0, BASS_STREAM_AUTOFREE);
    if (!h || !BASS_ChannelPlay(h, false)) {
        std::fprintf(stderr, "cannot play %s\n", argv[1]);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[2])));
    std::printf("played to %.2f s\n", BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h)));
    BASS_Free();
    return 0;
}
