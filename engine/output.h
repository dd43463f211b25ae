// The one playback stream of the player on the sound server (libpulse, threaded main loop):
// 16-bit stereo, half a second of buffer refilled a quarter of a second at a time. The server
// asks for data on the main loop's thread, where `Fill` mixes it. What plays changes at once
// although so much is buffered: a change drops what the server holds (flush) and mixes anew;
// with nothing playing the stream is corked and empty, so an idle player costs the server and
// itself nothing. The volume is the stream's own at the server, heard at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

struct PulseLibrary;
struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;

class Output {
public:
    struct Mixed {
        std::size_t frames;  // frames written
        bool playing;        // false: nothing plays, the stream may rest
    };
    // Mixes up to `frames` interleaved stereo frames; `latency`: seconds until the first of
    // them is heard.
    using Fill = std::function<Mixed(std::int16_t* out, std::size_t frames, double latency)>;

    static constexpr int kConnectTimeoutMs = 3000;
    static constexpr int kBufferMs = 500;
    static constexpr int kRefillMs = 250;
    static constexpr int kStartMs = 40;  // buffered before the server starts playing
    static constexpr int kGatherMs = 15; // a start waits this long for channels started with it
    static constexpr int kLeadInMs = 10; // silence ahead of a start: the server may skip a start's first frames

    ~Output() { close(); }
    // Connects to the sound server (no autospawn, bounded wait) and makes the stream, corked
    // until something plays. `gain`: the linear volume.
    bool open(int rate, Fill fill, float gain);
    void close();
    int rate() const { return rate_; }

    // Linear gain of the stream at the server; any thread.
    void setVolume(float gain);
    // Writes what the server asked for and the mixer could not give then; any thread, no
    // engine lock held.
    void kick();

    // The main loop locked for a change of what plays, so that the mixer sees the change
    // whole. Take it before any registry or channel lock; nothing when the output is closed.
    class Change {
    public:
        explicit Change(Output& output);
        ~Change();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;
        // What was mixed before no longer holds: the server drops what it has not played.
        // `playing`: something plays after the change (the stream runs), or nothing (it rests).
        void apply(bool playing);

    private:
        Output& output_;
        std::unique_lock<std::mutex> guard_;
        bool locked_ = false;
    };

private:
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    bool waitReady(bool stream);
    bool connectStream(float gain);
    double latencySeconds() const;
    // With the loop locked.
    void write(std::size_t bytes);
    void flush();
    void setCorked(bool corked);
    void startSoon();
    void writeLeadIn();

    std::mutex mutex_;  // guards ready_: the output's existence for kicks, changes and volume
    bool ready_ = false;
    const PulseLibrary* pulse_ = nullptr;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    int rate_ = 44100;
    Fill fill_;
    // With the loop locked.
    bool corked_ = true;
    pa_time_event* startEvent_ = nullptr;
    std::chrono::steady_clock::time_point heardEnd_{};  // when the last written frame is heard
    bool owed_ = false;                                   // the server asked for more than was written
};
