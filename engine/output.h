// The one playback stream of the player on the sound server (libpulse, threaded main loop):
// 16-bit stereo, half a second of buffer refilled a quarter of a second at a time. The server
// asks for data on the main loop's thread, where `Fill` mixes it. What plays changes at once
// although so much is buffered: a change drops what the server holds (flush) and mixes anew;
// with nothing playing the stream is corked and empty, so an idle player costs the server and
// itself nothing. The volume is the stream's own at the server, heard at once.
// A lost server (killed, restarted) is noticed at once and connected again in the background,
// after a delay that grows from a quarter of a second to a few seconds; a start without a
// server waits for one the same way.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct PulseLibrary;
struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;
struct pa_mainloop_api;

class Output {
public:
    // A frame of a write whose hearing matters: a channel's end, maybe with a new volume.
    struct Mark {
        std::size_t frame;   // frames into the write
        std::uint32_t tag;   // what ends there
        int volume;          // the output volume from there on (0..100); -1 keeps it
    };
    struct Mixed {
        std::size_t frames;  // frames written
        bool playing;        // false: nothing plays, the stream may rest
        const Mark* marks = nullptr;
        std::size_t markCount = 0;
    };
    // Mixes up to `frames` interleaved stereo frames; `latency`: seconds until the first of
    // them is heard.
    using Fill = std::function<Mixed(std::int16_t* out, std::size_t frames, double latency)>;
    // A mark is heard (its volume is applied then); on the main loop's thread, loop locked.
    using Heard = std::function<void(const Mark& mark)>;
    // The connection to the server was lost (false) or is made again (true); on the output's
    // own thread, no lock held. While lost nothing mixes.
    using Connection = std::function<void(bool connected)>;

    static constexpr int kConnectTimeoutMs = 3000;
    static constexpr int kFirstRetryMs = 250;   // the delay before the first new attempt, doubled after each
    static constexpr int kLongestRetryMs = 3000;
    static constexpr int kBufferMs = 500;
    static constexpr int kRefillMs = 250;
    static constexpr int kStartMs = 40;  // buffered before the server starts playing
    static constexpr int kGatherMs = 15; // a start waits this long for channels started with it
    static constexpr int kLeadInMs = 10; // silence ahead of a start: the server may skip a start's first frames
    static constexpr std::size_t kMaxMarks = 8;

    ~Output() { close(); }
    // Connects to the sound server (no autospawn, bounded wait) and makes the stream, corked
    // until something plays. `gain`: the linear volume. False when no server answered now;
    // the output then keeps trying in the background as long as it is open().
    bool open(int rate, Fill fill, Heard heard, Connection connection, float gain);
    void close();
    // Open, whether connected or waiting for the server.
    bool isOpen() const { return healer_.joinable(); }
    bool connected() const;
    int rate() const { return rate_; }

    // Linear gain of the stream at the server; any thread.
    void setVolume(float gain);
    // Writes what the server asked for and the mixer could not give then; any thread, no
    // engine lock held.
    void kick();

    // The main loop locked for a change of what plays, so that the mixer sees the change
    // whole. Take it before any handle table or channel lock; nothing when the output is closed.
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
    // Makes the main loop, the context and the stream; false (with nothing left) on failure.
    bool connect();
    // Takes the main loop, the context and the stream down.
    void disconnect();
    // Connected: waits until the connection is lost or the output closes; then takes it down.
    bool waitForLoss(std::unique_lock<std::mutex>& lock);
    // Disconnected: tries again after a growing delay until it connects or the output closes.
    bool reconnect(std::unique_lock<std::mutex>& lock);
    void watchConnection();
    static void onConnectionState(void* self, bool good);
    bool waitReady(bool stream);
    bool connectStream(float gain);
    double latencySeconds() const;
    // With the loop locked.
    void write(std::size_t bytes);
    void flush();
    void setCorked(bool corked);
    void startSoon();
    void writeLeadIn();
    void applyVolume(float gain);
    // Marks of a write, heard `latency` seconds after now.
    void addMarks(const Mixed& mixed, double latency);
    void armMarks();
    static void onMark(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

    mutable std::mutex mutex_;  // guards ready_: the output's existence for kicks, changes and volume
    bool ready_ = false;
    const PulseLibrary* pulse_ = nullptr;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    int rate_ = 44100;
    Fill fill_;
    Heard heard_;
    Connection connection_;
    std::atomic<float> gain_{1.0f};
    std::string server_;  // the server's address as the environment names it; empty: libpulse's default

    std::thread healer_;
    std::mutex healMutex_;  // guards lost_ and closing_; taken on the loop's thread, so never held while locking the loop
    std::condition_variable healWake_;
    bool lost_ = false;
    bool closing_ = false;

    // With the loop locked.
    bool corked_ = true;
    pa_time_event* startEvent_ = nullptr;
    std::chrono::steady_clock::time_point heardEnd_{};  // when the last written frame is heard
    bool owed_ = false;                                   // the server asked for more than was written
    struct PendingMark {
        std::uint64_t at;  // the loop's clock, microseconds
        Mark mark;
    };
    std::array<PendingMark, kMaxMarks> marks_{};  // written, not yet heard; a flush drops them
    std::size_t markCount_ = 0;
    pa_time_event* markEvent_ = nullptr;
};
