// Plays FIRST and then SECOND as a joint between songs of different volumes, ROUNDS times
// (loud to soft, then soft to loud, in turn: 100 and 32), the way the playlist hands the next
// song over with its levelled volume. The sound server's monitor is recorded apart
// (joint_gain.py finds where the new volume is heard against the joint).
// usage: bench_joint FIRST SECOND ROUNDS
#include "engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
bool waitFor(std::uint32_t h, std::uint32_t state)
{
    for (int i = 0; i < 300; ++i) {
        if (BASS_ChannelIsActive(h) == state)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const int rounds = std::max(1, std::atoi(argv[3]));
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr))
        return 1;
    for (int r = 0; r < rounds; ++r) {
        const int before = r % 2 ? 32 : 100, after = r % 2 ? 100 : 32;
        BASS_SetVolume(before);
        const std::uint32_t first = BASS_StreamCreateFile(false, argv[1], 0, 0, BASS_STREAM_AUTOFREE);
        const std::uint32_t second = BASS_StreamCreateFile(false, argv[2], 0, 0, BASS_STREAM_AUTOFREE);
        if (!first || !second || !BASS_ChannelSetNext(first, second, after) || !BASS_ChannelPlay(first, false))
            return 1;
        if (!waitFor(second, BASS_ACTIVE_PLAYING) || !waitFor(second, BASS_ACTIVE_STOPPED))
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(600));  // silence between the rounds
    }
    BASS_Free();
    return 0;
}
