// How long BASS_Free takes while the engine's output tries a sound server that takes the
// connection and never answers (PULSE_SERVER names it): BASS_Init gives up after its wait,
// the output tries again in the background, and DELAY_MS later the free is timed, in
// milliseconds, once per round.
// usage: bench_free_hung ROUNDS DELAY_MS
#include "engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ROUNDS DELAY_MS\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const int delayMs = std::atoi(argv[2]);
    for (int i = 0; i < rounds; ++i) {
        if (BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
            std::fprintf(stderr, "the server answered\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        const auto start = std::chrono::steady_clock::now();
        BASS_Free();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("%.1f\n", took.count());
        std::fflush(stdout);
    }
    return 0;
}
