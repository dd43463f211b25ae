// The one playback stream of the player on the sound server (libpulse, threaded main loop):
// 16-bit stereo, half a second of buffer refilled a quarter of a second at a time. The server
// asks for data on the main loop's thread, where `Fill` mixes it. What plays changes at once
// although so much is buffered: a change writes over what the server holds, from a frame a
// moment ahead of what is heard (the splice), and fades from what was there to the new mix
// over a few milliseconds, so that nothing clicks. With nothing playing the stream is corked
// and empty once its fade-out is heard; after kIdleCloseMs more it is closed, and the next
// start opens it again on the main loop's thread (the connection to the server stays, so that
// takes one exchange with it, and a loss is still noticed while idle). Closing and opening
// the stream is no loss of the server: Connection is not called for it. The stream's volume
// at the server is left to the desktop: every gain is applied to the samples.
// A lost server (killed, restarted) is noticed at once and connected again in the background,
// after a delay that grows from a quarter of a second to a few seconds; a start without a
// server waits for one the same way. A close does not wait for a server that is slow to
// answer: it ends an attempt under way at once.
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
#include <vector>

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
    using Clock = std::chrono::steady_clock;
    // Mixes up to `frames` interleaved stereo frames; `firstHeard`: when the first is heard.
    using Fill = std::function<Mixed(std::int16_t* out, std::size_t frames, Clock::time_point firstHeard)>;
    // A mark is heard; on the main loop's thread, loop locked.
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
    static constexpr int kSpliceMs = 4;  // a change is written this far ahead of what is heard
    static constexpr int kFadeMs = 5;    // a change fades from what was written to the new mix
    static constexpr int kHeldMs = 1000; // what was written is kept this long, to fade from
    static constexpr int kIdleCloseMs = 5000;  // a stream at rest this long is closed
    static constexpr std::size_t kMaxMarks = 8;

    ~Output() { close(); }
    // Connects to the sound server (no autospawn, bounded wait) and makes the stream, corked
    // until something plays. False when no server answered now; the output then keeps trying
    // in the background as long as it is open().
    bool open(int rate, Fill fill, Heard heard, Connection connection);
    void close();
    // Open, whether connected or waiting for the server.
    bool isOpen() const { return healer_.joinable(); }
    bool connected() const;
    int rate() const { return rate_; }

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
        // When the change is heard: what was mixed for later no longer holds. Channels go back
        // to what they will have played by then and are mixed anew from there.
        Clock::time_point splice();
        // What was mixed before no longer holds: the mix is written anew from the splice on,
        // faded in over what was there. `playing`: something plays after the change (the
        // stream runs), or nothing (it fades out and rests).
        void apply(bool playing);

    private:
        Output& output_;
        std::unique_lock<std::mutex> guard_;
        bool locked_ = false;
        std::int64_t splice_ = -1;  // the frame splice() chose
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
    static void onStreamState(pa_stream* stream, void* self);
    // With the loop locked: waits until the context (or the stream) is ready, fails, takes
    // longer than kConnectTimeoutMs or close() begins. True when ready.
    bool waitReady(bool stream);
    // close() has begun: a wait for the server gives up.
    bool stopping() const;
    // With the loop locked: makes the stream and asks the server for it, corked; false (with
    // no stream left) when the request cannot be made.
    bool requestStream();
    bool connectStream();
    // With the loop locked: the stream closed while idle is asked for again; it starts once
    // the server has made it, if something plays then.
    void reopenStream();
    // With the loop locked: the stream goes, without a word to Connection.
    void dropStream();
    void closeWhenIdle();
    static void onIdle(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
    // With the loop locked.
    std::int64_t spliceFrame() const;
    Clock::time_point heardAt(std::int64_t frame) const;
    void write(std::size_t bytes);
    // Writes `frames` of `data` at `at` (at most written_), over what is there from `at` on.
    bool send(const std::int16_t* data, std::size_t frames, std::int64_t at);
    // The first frames mixed at `at` fade in from what was written there before.
    void fadeFromHeld(std::int16_t* out, std::size_t frames, std::size_t mixed, std::int64_t at) const;
    void coverStale();
    void restWhenHeard();
    void flush();
    void setCorked(bool corked);
    // Corked and something plays: the stream runs, fading in from silence.
    void startFromRest();
    void startSoon();
    void writeLeadIn();
    // Marks of a write that starts at frame `at`.
    void addMarks(const Mixed& mixed, std::int64_t at);
    void dropMarksFrom(std::int64_t frame);
    void armMarks();
    static void onMark(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
    static void onRest(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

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
    std::string server_;  // the server's address as the environment names it; empty: libpulse's default

    std::thread healer_;
    std::mutex healMutex_;  // guards lost_ and closing_; taken on the loop's thread, so never held while locking the loop
    std::condition_variable healWake_;
    bool lost_ = false;
    bool closing_ = false;
    int stopFd_ = -1;  // an eventfd, readable once close() begins; the loop watches it while waiting for the server

    // With the loop locked. No stream_ while connected: closed while idle (or opening again).
    bool corked_ = true;
    bool opening_ = false;                // the stream is asked for again, not ready yet
    bool startWanted_ = false;            // something plays once the stream opening is ready
    pa_time_event* idleEvent_ = nullptr;  // at rest: the stream closes when it fires
    pa_time_event* startEvent_ = nullptr;
    pa_time_event* restEvent_ = nullptr;  // nothing plays: the stream rests once the fade-out is heard
    // Frames count from the last flush. [content_, written_) was written but is no longer what
    // should play (a change came after it, or it is the silence after a fade-out): the next
    // write goes over it from content_ (or from the splice, when that is later).
    std::int64_t written_ = 0;
    std::int64_t content_ = 0;
    Clock::time_point heardEnd_{};        // when frame written_ is heard
    std::vector<std::int16_t> held_;      // the frames written last, at frame % kept frames
    bool fadeIn_ = false;                 // the next mixed frames start from rest
    bool spliced_ = false;                // content_ is a splice: the next mix fades in over what is there
    bool owed_ = false;                   // the server asked for more than was written
    std::vector<std::int16_t> silence_;  // as long as held_: what goes over frames no longer wanted
    std::int64_t serverIndex_ = 0;        // where the server's write index is
    struct PendingMark {
        std::uint64_t at;     // the loop's clock, microseconds
        std::int64_t frame;   // where it was written
        Mark mark;
    };
    std::array<PendingMark, kMaxMarks> marks_{};  // written, not yet heard; a flush drops them
    std::size_t markCount_ = 0;
    pa_time_event* markEvent_ = nullptr;
};
