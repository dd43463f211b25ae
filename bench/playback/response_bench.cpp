// How soon a pause, a seek and a volume change are heard: plays SONG (330 Hz for its first
// half, 660 Hz after it) through the engine, records the sound server's monitor with parec in
// 10 ms blocks, and prints for each change the time from the call to the first block that
// shows it. The times include parec's own block latency, so they are upper bounds.
// With `start IDLE_SECONDS`: instead, the time from BASS_ChannelPlay of a song opened just
// before to its first sound at the monitor, the output having rested IDLE_SECONDS before each
// round, and how long the call itself took.
// usage: bench_response SONG ROUNDS [start IDLE_SECONDS]
#include "engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr int kBlockFrames = kRate / 100;

struct Block {
    Clock::time_point arrived;
    double peak;        // 0..1
    int crossings;      // sign changes of the left channel
};

class Monitor {
public:
    bool start()
    {
        pipe_ = ::popen("exec parec --latency-msec=10 -d @DEFAULT_MONITOR@ --format=s16le --rate=44100 --channels=2 --raw", "r");
        if (!pipe_)
            return false;
        thread_ = std::thread([this] { read(); });
        return true;
    }
    void stop()
    {
        stop_ = true;
        if (pipe_)
            ::pclose(pipe_);  // parec ends on the closed pipe
        if (thread_.joinable())
            thread_.join();
    }
    // Milliseconds from `since` to the first block that satisfies `shows`; -1 after 2 s.
    template <class Shows>
    double waitFor(Clock::time_point since, Shows shows)
    {
        const auto deadline = since + std::chrono::seconds(2);
        std::size_t seen = 0;
        while (Clock::now() < deadline) {
            {
                std::lock_guard lock(mutex_);
                for (; seen < blocks_.size(); ++seen)
                    if (blocks_[seen].arrived > since && shows(blocks_[seen]))
                        return std::chrono::duration<double, std::milli>(blocks_[seen].arrived - since).count();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }

private:
    void read()
    {
        std::vector<std::int16_t> samples(kBlockFrames * 2);
        while (!stop_ && std::fread(samples.data(), sizeof(std::int16_t), samples.size(), pipe_) == samples.size()) {
            Block b{Clock::now(), 0, 0};
            for (int i = 0; i < kBlockFrames; ++i) {
                b.peak = std::max(b.peak, std::abs(samples[2 * i]) / 32768.0);
                if (i > 0 && (samples[2 * i] >= 0) != (samples[2 * i - 2] >= 0))
                    ++b.crossings;
            }
            std::lock_guard lock(mutex_);
            blocks_.push_back(b);
        }
    }

    FILE* pipe_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Block> blocks_;
};

void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(700)); }

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.1f ms, range %.1f to %.1f ms (%zu rounds)\n", what, ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
}
}  // namespace

// Rounds of: rest for `idle` seconds, open the song, play it, wait for its first sound.
int startsFromRest(Monitor& monitor, const char* path, int rounds, double idle)
{
    std::vector<double> heard, call;
    for (int r = 0; r < rounds; ++r) {
        std::this_thread::sleep_for(std::chrono::duration<double>(idle));
        const std::uint32_t song = BASS_StreamCreateFile(false, path, 0, 0, 0);
        if (!song)
            return 1;
        const auto t = Clock::now();
        BASS_ChannelPlay(song, false);
        call.push_back(msSince(t));
        heard.push_back(monitor.waitFor(t, [](const Block& b) { return b.peak > 0.01; }));
        settle();
        BASS_StreamFree(song);
    }
    monitor.stop();
    BASS_Free();
    char what[64];
    std::snprintf(what, sizeof what, "start after %.1f s at rest", idle);
    report(what, heard);
    report("the play call itself", call);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 3 || (argc > 3 && (argc != 5 || std::string(argv[3]) != "start")))
        return 2;
    const int rounds = std::max(1, std::atoi(argv[2]));
    Monitor monitor;
    if (!monitor.start())
        return 1;
    // parec's first second can arrive late by about a second (its stream settling at the
    // server): the engine starts only after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (!BASS_Init(-1, kRate, 0, nullptr, nullptr))
        return 1;
    if (argc == 5)
        return startsFromRest(monitor, argv[1], rounds, std::atof(argv[4]));
    const std::uint32_t song = BASS_StreamCreateFile(false, argv[1], 0, 0, 0);
    if (!song)
        return 1;
    const std::uint64_t half = BASS_ChannelGetLength(song) / 2 / 4 * 4;
    std::vector<double> pause, seek, volume;
    for (int r = 0; r < rounds; ++r) {
        BASS_SetVolume(100);
        BASS_ChannelSetPosition(song, 0);
        BASS_ChannelPlay(song, false);
        settle();
        auto t = Clock::now();
        BASS_ChannelPause(song);
        pause.push_back(monitor.waitFor(t, [](const Block& b) { return b.peak < 0.01; }));

        BASS_ChannelPlay(song, false);
        settle();
        t = Clock::now();
        BASS_ChannelSetPosition(song, half + 4 * kRate);  // 330 Hz -> 660 Hz: twice the crossings
        seek.push_back(monitor.waitFor(t, [](const Block& b) { return b.peak > 0.2 && b.crossings >= 10; }));

        settle();
        t = Clock::now();
        BASS_SetVolume(25);
        volume.push_back(monitor.waitFor(t, [](const Block& b) { return b.peak > 0.01 && b.peak < 0.2; }));
        BASS_ChannelPause(song);
    }
    monitor.stop();
    BASS_Free();
    report("pause", pause);
    report("seek", seek);
    report("volume", volume);
    return 0;
}
