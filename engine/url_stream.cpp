#include "url_stream.h"

#include "curl_failure.h"
#include "curl_library.h"
#include "diagnostics.h"
#include "log_text.h"
#include "sniffing_decoder.h"

#include <algorithm>
#include <cmath>

// The download: runs on the stream's thread from start to end of the connection.
class UrlStream::Worker {
public:
    Worker(UrlStream& stream, std::string url) : stream_(stream), url_(std::move(url)) {}
    const std::string& url() const { return url_; }
    ~Worker() { release(); }

    bool setUp();
    // Transfers until the connection ends, fails, times out or the stream is aborted.
    void run();
    // Closes the connection and frees curl's handles.
    void release()
    {
        std::lock_guard lock(handles_);
        if (multi_ && easy_)
            curl_->multi_remove_handle(multi_, easy_);
        if (easy_)
            curl_->easy_cleanup(easy_);
        if (multi_)
            curl_->multi_cleanup(multi_);
        if (headers_)
            curl_->slist_free_all(headers_);
        easy_ = nullptr;
        multi_ = nullptr;
        headers_ = nullptr;
    }
    // Any thread: interrupts the transfer's wait.
    void wake()
    {
        std::lock_guard lock(handles_);
        if (multi_)
            curl_->multi_wakeup(multi_);
    }
    // Why the stream failed or ended, and how (for the log); BASS_OK while nothing failed.
    int failure() const { return failure_; }
    const std::string& failureDetail() const { return detail_; }
    // Without a failure recorded: the end of a connection that brought no audio.
    void noAudio(std::uint64_t received);

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    bool body(std::string_view data);
    bool audio(std::string_view data);
    void pcm(const float* samples, std::size_t frames, int rate, int channels);
    StreamDecoder::Sink pcmSink()
    {
        return [this](const float* samples, std::size_t frames, int rate, int channels) { pcm(samples, frames, rate, channels); };
    }
    StreamDecoder::TitleSink titleSink()
    {
        return [this](const std::string& meta) { stream_.newMeta(meta); };
    }
    void startBody();
    // Records the first cause only: a refusal in the body callback ends curl's transfer
    // with a write error, which is not the cause.
    void failWith(int code, std::string detail)
    {
        if (failure_ == BASS_OK) {
            failure_ = code;
            detail_ = std::move(detail);
        }
    }
    void transferResult(CURLcode result);

    UrlStream& stream_;
    std::string url_;
    const CurlLibrary* curl_ = nullptr;
    std::mutex handles_;                // curl's handles against wake() from other threads
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* headers_ = nullptr;
    HttpHead head_;                     // from curl's header callback
    std::optional<HeadParser> inBody_;  // an ICY head at the start of the body
    bool bodyStarted_ = false;
    IcyDemuxer demuxer_;
    std::optional<SniffingDecoder> decoder_;  // chosen by the reply's type and first bytes
    Converter converter_;
    std::vector<float> stereo_;
    std::string audio_;
    std::vector<std::string> metas_;
    EngineClock::time_point lastData_ = EngineClock::now();
    char curlError_[CURL_ERROR_SIZE] = {};
    int failure_ = BASS_OK;
    std::string detail_;
    std::size_t roundFrames_ = 0;       // output frames decoded in this round of the transfer
    double longestRound_ = 0;           // seconds of the most decoded in one round
    bool countingPieces_ = false;       // this round counts as a piece: the stream was buffered
};

bool UrlStream::Worker::setUp()
{
    curl_ = curlLibrary();
    if (!curl_) {
        fail(BASS_ERROR_NOLIB, url_, "libcurl.so.4");
        return false;
    }
    easy_ = curl_->easy_init();
    multi_ = curl_->multi_init();
    if (!easy_ || !multi_) {
        fail(BASS_ERROR_MEM, url_);
        return false;
    }
    headers_ = curl_->slist_append(nullptr, "Icy-MetaData: 1");
    curl_->easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    curl_->easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_->easy_setopt(easy_, CURLOPT_MAXREDIRS, 5L);
    curl_->easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long(kConnectTimeoutMs));
    curl_->easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_->easy_setopt(easy_, CURLOPT_FAILONERROR, 1L);
    curl_->easy_setopt(easy_, CURLOPT_HTTP09_ALLOWED, 1L);
    curl_->easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    curl_->easy_setopt(easy_, CURLOPT_USERAGENT, "mp3/5.4");
    curl_->easy_setopt(easy_, CURLOPT_HEADERFUNCTION, onHeader);
    curl_->easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_->easy_setopt(easy_, CURLOPT_WRITEFUNCTION, onBody);
    curl_->easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_->easy_setopt(easy_, CURLOPT_BUFFERSIZE, 16384L);
    curl_->easy_setopt(easy_, CURLOPT_ERRORBUFFER, curlError_);
    if (curl_->multi_add_handle(multi_, easy_) != CURLM_OK) {
        fail(BASS_ERROR_MEM, url_);
        return false;
    }
    return true;
}

void UrlStream::Worker::run()
{
    const auto started = EngineClock::now();
    lastData_ = started;
    int running = 1;
    while (running && !stream_.abort_) {
        // Everything received in one round arrived at once: a piece. What a server sends
        // before the stream is buffered is its backlog (a burst on connect), not a piece.
        roundFrames_ = 0;
        countingPieces_ = stream_.prebuffered();
        const CURLMcode performed = curl_->multi_perform(multi_, &running);
        if (countingPieces_)
            longestRound_ = std::max(longestRound_, double(roundFrames_) / stream_.outRate_);
        if (performed != CURLM_OK) {
            failWith(BASS_ERROR_NET, "transfer failed");
            break;
        }
        if (!running)
            break;
        const auto now = EngineClock::now();
        if (secondsBetween(lastData_, now) * 1000 > kReadTimeoutMs) {
            failWith(BASS_ERROR_TIMEOUT, "no data for " + std::to_string(kReadTimeoutMs / 1000) + " s");
            break;
        }
        // A transfer that trickles without ever producing enough audio gives up.
        if (secondsBetween(started, now) * 1000 > kReadyTimeoutMs && !stream_.prebuffered()) {
            failWith(BASS_ERROR_TIMEOUT, "too little audio in " + std::to_string(kReadyTimeoutMs / 1000) + " s");
            break;
        }
        curl_->multi_poll(multi_, nullptr, 0, 100, nullptr);
    }
    int queued = 0;
    while (CURLMsg* msg = curl_->multi_info_read(multi_, &queued))
        if (msg->msg == CURLMSG_DONE && msg->data.result != CURLE_OK)
            transferResult(msg->data.result);
    // A body shorter than the decoder's look-ahead is decoded now.
    if (failure_ == BASS_OK && decoder_ && !stream_.abort_ && !decoder_->finish(pcmSink(), titleSink()))
        failWith(decoder_->failure(), decoder_->failureDetail());
}

void UrlStream::Worker::transferResult(CURLcode result)
{
    long status = 0;
    curl_->easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    failWith(errorOfCurl(result, status), *curlError_ ? curlError_ : curl_->easy_strerror(result));
}

void UrlStream::Worker::noAudio(std::uint64_t received)
{
    if (received == 0)
        failWith(BASS_ERROR_ENDED, "nothing received");
    else
        failWith(decoder_ ? decoder_->failure() : BASS_ERROR_FILEFORM,
                 std::to_string(received) + " bytes without audio" +
                     (decoder_ ? ", " + decoder_->failureDetail() : std::string()));
}

size_t UrlStream::Worker::onHeader(char* data, size_t size, size_t count, void* self)
{
    static_cast<Worker*>(self)->head_.addLine(std::string_view(data, size * count));
    return size * count;
}

size_t UrlStream::Worker::onBody(char* data, size_t size, size_t count, void* self)
{
    auto* worker = static_cast<Worker*>(self);
    worker->lastData_ = EngineClock::now();
    if (!worker->body(std::string_view(data, size * count)))
        return 0;  // ends the transfer
    // body() may have waited long for room in the ring, for instance while playback is paused.
    // Without this second stamp run() would take that wait for a silent server and give up.
    worker->lastData_ = EngineClock::now();
    return size * count;
}

void UrlStream::Worker::startBody()
{
    bodyStarted_ = true;
    demuxer_ = IcyDemuxer(IcyDemuxer::parseMetaint(head_.field("icy-metaint")));
    // Any earlier decoder is replaced; the bytes themselves may still overrule this type.
    decoder_.emplace(head_.field("content-type"));
}

bool UrlStream::Worker::body(std::string_view data)
{
    if (stream_.abort_)
        return false;
    if (!bodyStarted_ && !inBody_) {
        if (head_.status != 0) {
            if (head_.status < 200 || head_.status >= 300) {
                failWith(BASS_ERROR_HTTP + head_.status, "");
                return false;
            }
            startBody();
        } else if (HeadParser::looksLikeHead(data.substr(0, 5))) {
            inBody_.emplace();  // HTTP/0.9 as curl sees it: "ICY 200 OK" and headers in the body
        } else {
            startBody();        // a bare HTTP/0.9 body
        }
    }
    if (inBody_ && !bodyStarted_) {
        std::size_t used = 0;
        auto result = inBody_->push(data, used);
        if (result == HeadParser::Result::Invalid) {
            failWith(BASS_ERROR_FILEFORM, "malformed ICY head");
            return false;
        }
        if (result == HeadParser::Result::NeedMore)
            return true;
        head_ = inBody_->head();
        if (head_.status < 200 || head_.status >= 300) {
            failWith(BASS_ERROR_HTTP + head_.status, "ICY");
            return false;
        }
        startBody();
        data.remove_prefix(used);
    }
    audio_.clear();
    metas_.clear();
    demuxer_.push(data, audio_, metas_);
    for (const auto& text : metas_)
        stream_.newMeta(text);
    return audio(audio_);
}

bool UrlStream::Worker::audio(std::string_view data)
{
    {
        std::lock_guard lock(stream_.mutex);
        stream_.received_ += data.size();
    }
    const bool decodable = decoder_->feed(reinterpret_cast<const unsigned char*>(data.data()), data.size(), pcmSink(), titleSink());
    if (!decodable)
        failWith(decoder_->failure(), decoder_->failureDetail());
    return decodable && !stream_.abort_;
}

void UrlStream::Worker::pcm(const float* samples, std::size_t frames, int rate, int channels)
{
    if (converter_.inRate() != rate || converter_.inChannels() != channels)
        converter_.setFormat(rate, channels, stream_.outRate_);
    stream_.setSourceFormat(rate, channels);
    stereo_.clear();
    converter_.process(samples, frames, stereo_);
    roundFrames_ += stereo_.size() / 2;
    const double round = countingPieces_ ? double(roundFrames_) / stream_.outRate_ : 0.0;
    const double piece = std::max({decoder_->usualPieceSeconds(), longestRound_, round});
    stream_.deliver(stereo_.data(), stereo_.size() / 2, piece);
}

// ---------------------------------------------------------------------------------------

UrlStream::UrlStream(std::uint32_t flags, int outRate)
    : Channel(flags), outRate_(outRate > 0 ? outRate : 44100), ring_(std::size_t(kBufferSeconds * outRate_), std::size_t(kUnheardSeconds * outRate_)),
      prebufferFrames_(std::size_t(kPrebufferSeconds * outRate_))
{
    clock.reset(0);
}

UrlStream::~UrlStream() { shutdown(); }

std::shared_ptr<UrlStream> UrlStream::open(const char* url, std::uint32_t flags, int outRate)
{
    auto stream = create(url, flags, outRate, nullptr, nullptr);
    if (!stream)
        return nullptr;
    stream->start();
    if (!stream->waitReady()) {
        stream->shutdown();
        setError(stream->failure_);
        return nullptr;
    }
    return stream;
}

std::shared_ptr<UrlStream> UrlStream::create(const char* url, std::uint32_t flags, int outRate,
                                             URLREADYPROC ready, void* user)
{
    if (!url || !*url) {
        setError(BASS_ERROR_URL);
        return nullptr;
    }
    std::shared_ptr<UrlStream> stream(new UrlStream(flags, outRate));
    stream->ready_proc_ = ready;
    stream->ready_user_ = user;
    stream->worker_ = std::make_unique<Worker>(*stream, url);
    if (!stream->worker_->setUp())
        return nullptr;
    return stream;
}

void UrlStream::start()
{
    // The thread keeps the stream alive: freed from its own sync callback, it lets go last.
    thread_ = std::thread([s = shared_from_this()] {
        s->worker_->run();
        s->worker_->release();  // the connection closes now, not when the stream is freed
        s->finish(*s->worker_);
        s->announce();
    });
}

bool UrlStream::waitReady()
{
    // The worker ends by itself within its time-outs.
    std::unique_lock lock(mutex);
    // ended_ is part of the condition because a failed connection never becomes ready.
    changed_.wait(lock, [this] { return ready_ || ended_; });
    return ready_;
}

bool UrlStream::prebuffered()
{
    std::lock_guard lock(mutex);
    return ready_;
}

void UrlStream::announce()
{
    URLREADYPROC proc = nullptr;
    bool ok = false;
    std::uint32_t self = 0;
    {
        std::lock_guard lock(mutex);
        // Reached both when the prebuffer fills and when the thread ends; announced_ makes sure
        // the callback runs once.
        if (announced_ || !ready_proc_ || !(ready_ || ended_))
            return;
        announced_ = true;
        proc = ready_proc_;
        ok = ready_;
        self = handle;
    }
    // Called without the mutex, so the callback may use the stream.
    proc(self, ok, ready_user_);
}

void UrlStream::setPrebuffer(double pieceSeconds)
{
    // Never more than the ring takes while the mixer does not read.
    const double piece = std::min(pieceSeconds, kMaxPieceSeconds);
    const double seconds = std::max(kPrebufferSeconds, piece + kPieceMarginSeconds);
    prebufferFrames_ = std::size_t(seconds * outRate_);
}

void UrlStream::deliver(const float* stereo, std::size_t frames, double pieceSeconds)
{
    std::unique_lock lock(mutex);
    setPrebuffer(pieceSeconds);
    while (frames > 0 && !abort_) {
        std::size_t n = ring_.write(stereo, frames);
        stereo += 2 * n;
        frames -= n;
        if (!ready_ && ring_.size() >= prebufferFrames_) {
            ready_ = true;
            changed_.notify_all();
            lock.unlock();
            announce();
            lock.lock();
        }
        if (frames > 0)
            changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
}

void UrlStream::newMeta(const std::string& text)
{
    std::vector<Sync> calls;
    std::uint32_t self = 0;
    {
        std::lock_guard lock(mutex);
        meta_ = text;
        self = handle;
        // The matching syncs are copied under the lock and called after it, so a callback may
        // change the list or ask for the tags without a deadlock.
        for (const auto& s : syncs)
            if (s.type == BASS_SYNC_META)
                calls.push_back(s);
    }
    for (const auto& s : calls)
        s.proc(s.id, self, text.c_str(), s.user);
}

void UrlStream::setSourceFormat(int rate, int channels)
{
    std::lock_guard lock(mutex);
    sourceRate_ = rate;
    sourceChannels_ = channels;
}

void UrlStream::finish(Worker& worker)
{
    bool played = false;
    std::uint64_t received = 0;
    {
        std::lock_guard lock(mutex);
        // A short stream that ended before the prebuffer filled still plays what it has.
        if (worker.failure() == BASS_OK && !abort_ && ring_.size() > 0)
            ready_ = true;
        played = ready_;
        received = received_;
    }
    if (!played && !abort_)
        worker.noAudio(received);
    const int cause = worker.failure();
    // On this thread the error code tells `ready` why the connection failed.
    setError(cause);
    if (abort_) {
        // Stopped or freed by the caller: nothing to report.
    } else if (!played) {
        fail(cause, "connect " + worker.url(), worker.failureDetail());
    } else if (logs(BASS_LOG_INFO)) {
        const std::string why = cause == BASS_OK ? "closed by the server" : errorDescription(cause);
        const std::string detail = worker.failureDetail().empty() ? "" : " (" + worker.failureDetail() + ")";
        logLine(BASS_LOG_INFO, "stream " + worker.url() + " ended: " + why + detail);
    }
    std::lock_guard lock(mutex);
    failure_ = played ? cause : cause == BASS_OK ? BASS_ERROR_ENDED : cause;
    ended_ = true;
    changed_.notify_all();
}

void UrlStream::stopped()
{
    // Nobody listens any more: the worker leaves the transfer and closes the connection.
    abort_ = true;
    changed_.notify_all();
    // The flag is set before the wake, so the loop in run() finds it when the poll returns.
    if (worker_)
        worker_->wake();
}

void UrlStream::shutdown()
{
    stopped();
    // After a join or detach the thread is no longer joinable, so the destructor may call this
    // again.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();  // freed from its own sync callback: the thread ends by itself
        else
            thread_.join();
    }
}

std::size_t UrlStream::render(float* out, std::size_t frames, int, bool& exhausted)
{
    exhausted = false;
    if (stalled_ && !ended_ && ring_.size() < prebufferFrames_)
        return 0;
    std::size_t n = ring_.read(out, frames);
    rendered_ += double(n);
    if (stalled_ && n > 0)
        faded_ = 0;  // after running dry the sound comes back over a ramp
    fadeIn(out, n);
    if (ended_)
        fadeOut(out, n);
    stalled_ = n < frames && !ended_;
    exhausted = ended_ && ring_.size() == 0;
    if (n > 0)
        changed_.notify_all();
    return n;
}

void UrlStream::fadeIn(float* out, std::size_t frames)
{
    const auto ramp = std::size_t(kRampSeconds * outRate_);
    for (std::size_t i = 0; i < frames && faded_ < ramp; ++i, ++faded_) {
        const float gain = float(faded_ + 1) / float(ramp + 1);
        out[2 * i] *= gain;
        out[2 * i + 1] *= gain;
    }
}

// The connection is over: the last frames received fade out instead of stopping dead.
void UrlStream::fadeOut(float* out, std::size_t frames)
{
    const auto ramp = std::size_t(kRampSeconds * outRate_);
    const std::size_t after = ring_.size();
    for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t left = after + (frames - 1 - i);  // frames after this one
        if (left >= ramp)
            continue;
        const float gain = float(left + 1) / float(ramp + 1);
        out[2 * i] *= gain;
        out[2 * i + 1] *= gain;
    }
}

// What was taken but not heard goes back in front of the ring, to be played on.
void UrlStream::stopPulling(double heard)
{
    const double back = (renderedPosition() - heard) * outRate_ / sourceRate_;
    if (back >= 0.5) {
        const std::size_t n = ring_.unread(std::size_t(std::llround(back)));
        rendered_ -= double(n);
        if (n > 0 && state == State::Draining)
            state = State::Playing;
    }
    clock.reset(renderedPosition());
}

// Converts output frames to source frames: 44100 rendered at 44100 Hz from a 48000 Hz source give
// position 48000.
double UrlStream::renderedPosition() const { return rendered_ * sourceRate_ / outRate_; }

std::uint64_t UrlStream::filePosition(std::uint32_t mode) const
{
    // A live stream has no fixed length, so the end is what has been received so far.
    return mode == BASS_FILEPOS_END ? received_ : BASS_FAILURE64;
}

std::uint32_t UrlStream::activity(EngineClock::time_point now) const
{
    if (state == State::Playing && stalled_)
        return BASS_ACTIVE_STALLED;
    return Channel::activity(now);
}

const char* UrlStream::tags(std::uint32_t type)
{
    if (type != BASS_TAG_META || !meta_)
        return nullptr;
    // Valid until this thread asks for tags again.
    thread_local std::string copy;
    // The caller gets a copy of its own, as newMeta() may replace meta_ on the download's thread
    // while the pointer is in use.
    copy = *meta_;
    return copy.c_str();
}
