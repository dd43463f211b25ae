// A network stream (HTTP/HTTPS, Shoutcast/Icecast radio): a thread of its own downloads with
// libcurl, takes the ICY metadata out (IcyDemuxer), decodes MP3, AAC, Vorbis or Opus
// (SniffingDecoder) and fills a ring of output-rate stereo frames that the mixer plays from.
#pragma once

#include "channel.h"
#include "converter.h"
#include "http_head.h"
#include "icy_demuxer.h"
#include "pcm_ring.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <optional>
#include <string>
#include <thread>

struct mpg123_handle_struct;

class UrlStream : public Channel, public std::enable_shared_from_this<UrlStream> {
public:
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kReadTimeoutMs = 5000;    // no data for this long ends the connection
    static constexpr double kBufferSeconds = 5.0;
    static constexpr double kPrebufferSeconds = 0.75;
    static constexpr double kRampSeconds = 0.005;  // after running dry and at the connection's end
    // Audio may arrive in pieces: a source that sends Ogg pages of a second sends nothing
    // between them. Buffered before playing: the longest piece that arrived at once (up to
    // kMaxPieceSeconds) and a margin, so that the ring outlasts the wait for the next piece.
    static constexpr double kPieceMarginSeconds = 0.25;
    static constexpr double kMaxPieceSeconds = 1.5;
    static constexpr int kReadyTimeoutMs = kConnectTimeoutMs + 2 * kReadTimeoutMs;  // to prebuffered

    // Connects and prebuffers; nullptr when that fails (bad address, HTTP error, no audio,
    // time-out), with the cause as the calling thread's error code.
    static std::shared_ptr<UrlStream> open(const char* url, std::uint32_t flags, int outRate);
    // A stream that connects once started and then calls `ready` (if any) once from its
    // thread: true when prebuffered, false when the connection failed. nullptr for an empty
    // address or without the network library (the calling thread's error code tells).
    static std::shared_ptr<UrlStream> create(const char* url, std::uint32_t flags, int outRate,
                                             URLREADYPROC ready, void* user);
    void start();
    ~UrlStream() override;

    std::size_t render(float* out, std::size_t frames, int outRate, bool& exhausted) override;
    double renderedPosition() const override;
    int rate() const override { return sourceRate_; }
    int channels() const override { return sourceChannels_; }
    std::uint64_t filePosition(std::uint32_t mode) const override;
    std::uint32_t activity(EngineClock::time_point now) const override;
    int failure() const override { return failure_; }
    const char* tags(std::uint32_t type) override;
    void stopped() override;
    void stopPulling(double heard) override;
    void shutdown() override;

private:
    class Worker;
    UrlStream(std::uint32_t flags, int outRate);
    bool waitReady();

    // Called by the worker thread.
    // Blocks while the ring is full; `pieceSeconds`: the longest piece so far.
    void deliver(const float* stereo, std::size_t frames, double pieceSeconds);
    void newMeta(const std::string& text);
    void setSourceFormat(int rate, int channels);
    // The connection is over: records why, and logs it.
    void finish(Worker& worker);
    void announce();   // calls `ready` once readiness or failure is known
    bool prebuffered();
    void setPrebuffer(double pieceSeconds);
    // With `mutex` held, on frames just rendered.
    void fadeIn(float* out, std::size_t frames);
    void fadeOut(float* out, std::size_t frames);

    const int outRate_;
    PcmRing ring_;
    std::condition_variable changed_;  // with `mutex`: ring space, readiness, end
    std::atomic<bool> abort_{false};
    bool ready_ = false;               // prebuffered once
    bool ended_ = false;               // the connection is over
    int failure_ = BASS_OK;            // why it ended or never became ready
    bool stalled_ = false;
    std::size_t prebufferFrames_;      // buffered before playing, at the start and after a stall
    std::optional<std::string> meta_;
    std::uint64_t received_ = 0;
    double rendered_ = 0;              // output frames rendered
    std::size_t faded_ = SIZE_MAX;     // frames of the fade-in after running dry played
    int sourceRate_ = 44100;
    int sourceChannels_ = 2;
    URLREADYPROC ready_proc_ = nullptr;
    void* ready_user_ = nullptr;
    bool announced_ = false;
    std::unique_ptr<Worker> worker_;
    std::thread thread_;
};
