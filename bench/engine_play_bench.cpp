// Plays an MP3 file through the sound server for a number of seconds, as the player does
// (whole-file stream, auto-free), then frees the engine. Usage: engine_play_bench FILE SECONDS
#include "engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE.mp3 SECONDS\n", argv[0]);
        return 2;
    }
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
        std::fprintf(stderr, "no sound server\n");
        return 1;
    }
    std::uint32_t h = BASS_StreamCreateFile(false, argv[1], 0, 0, BASS_STREAM_AUTOFREE);
    if (!h || !BASS_ChannelPlay(h, false)) {
        std::fprintf(stderr, "cannot play %s\n", argv[1]);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[2])));
    std::printf("played to %.2f s\n", BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h)));
    BASS_Free();
    return 0;
}
