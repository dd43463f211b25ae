// The one playback stream of the player on the sound server (libpulse, threaded main loop):
// 16-bit stereo, ~150 ms of buffer, refilled in steps of a third of it. The server asks for data on the main loop's thread, where
// `Fill` renders it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

struct PulseLibrary;
struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

class Output {
public:
    // Renders `frames` interleaved stereo frames; `latency`: seconds until the first of them
    // is heard.
    using Fill = std::function<void(std::int16_t* out, std::size_t frames, double latency)>;

    static constexpr int kConnectTimeoutMs = 3000;
    static constexpr int kBufferMs = 150;

    ~Output() { close(); }
    // Connects to the sound server (no autospawn, bounded wait) and starts the stream.
    bool open(int rate, Fill fill);
    void close();
    bool isOpen() const { return stream_ != nullptr; }
    int rate() const { return rate_; }

private:
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    bool waitReady(bool stream);
    double latencySeconds();

    const PulseLibrary* pulse_ = nullptr;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    int rate_ = 44100;
    Fill fill_;
};
