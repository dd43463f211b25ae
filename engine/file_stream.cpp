/*
 * Plays an MP3 file through the mixer or hands its samples to the caller, depending on the decode
 * flag. A played stream owns a DecodeAhead, from which render() takes finished frames at the
 * output rate; a decoding stream has none, and getData() reads the file directly. Both advance
 * position_, counted in frames of the file's own rate, while seekFrames() and stopPulling() move
 * it and reset the clock to match.
 */
#include "file_stream.h"

#include "diagnostics.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::shared_ptr<FileStream> FileStream::open(const char* path, std::uint64_t offset, std::uint64_t length, std::uint32_t flags,
                                             int outRate, std::function<void()> framesArrived)
{
    if (!path || !*path) {
        setError(BASS_ERROR_FILEOPEN);
        return nullptr;
    }
    Mp3File::Options options;
    options.offset = offset;
    options.length = length;
    bool decode = flags & BASS_STREAM_DECODE;
    options.mono = decode && (flags & BASS_SAMPLE_MONO);
    // A played stream needs its exact length and a seek index at once; a decoding stream is
    // mostly read once from its start (a stretch of a few KB for the loudness measurement),
    // so its scan waits until its length or a seek is asked for.
    using Scan = Mp3File::Options::Scan;
    options.scan = !decode ? Scan::Now : (flags & BASS_STREAM_PRESCAN) ? Scan::OnDemand : Scan::Never;
    options.smallReads = decode;
    auto file = Mp3File::open(path, options);
    if (!file)
        return nullptr;
    std::shared_ptr<FileStream> stream(new FileStream(flags, std::move(file)));
    if (!decode) {
        // The decoding thread uses this stream's file and mutex, so shutdown(), which the
        // destructor also runs, has to stop it before they go.
        stream->ahead_ = std::make_unique<DecodeAhead>(*stream->file_, stream->mutex, outRate, std::move(framesArrived));
        stream->ahead_->start();
    }
    return stream;
}

FileStream::FileStream(std::uint32_t flags, std::unique_ptr<Mp3File> file) : Channel(flags), file_(std::move(file))
{
    clock.reset(0);
}

void FileStream::shutdown()
{
    if (ahead_)
        ahead_->stop();
}

std::size_t FileStream::render(float* out, std::size_t frames, int, bool& exhausted)
{
    exhausted = false;
    if (!ahead_)
        return 0;
    const std::size_t done = ahead_->take(out, frames, exhausted);
    // Frames come out at the output rate but position_ counts source frames: 480 frames at 48000
    // Hz from a 44100 Hz file add 441.
    position_ += double(done) * file_->rate() / ahead_->outRate();
    // A known total replaces the running sum at the end, so rounding in the steps above cannot
    // leave the position slightly off.
    if (exhausted && file_->frames() >= 0)
        position_ = double(file_->frames());
    return done;
}

std::size_t FileStream::ready() const { return ahead_ ? ahead_->ready() : std::numeric_limits<std::size_t>::max(); }

std::size_t FileStream::framesLeft() const
{
    return ahead_ ? ahead_->framesLeft() : std::numeric_limits<std::size_t>::max();
}

void FileStream::wantMore()
{
    if (ahead_)
        ahead_->wantMore();
}

std::uint64_t FileStream::length() const
{
    if (file_->frames() < 0)
        return BASS_FAILURE64;
    return framesToBytes(double(file_->frames()));
}

std::uint64_t FileStream::filePosition(std::uint32_t mode) const
{
    if (mode == BASS_FILEPOS_END)
        return file_->audioLength();
    return BASS_FAILURE64;
}

bool FileStream::seekFrames(std::int64_t frame)
{
    if (ahead_) {
        // The played file's scan is done: the target is known to be in range.
        const std::int64_t last = std::max<std::int64_t>(0, file_->frames());
        // The end itself is a valid target: with 1000 frames in the file, 1500 becomes 1000 and -5
        // becomes 0.
        frame = std::clamp<std::int64_t>(frame, 0, last);
        ahead_->seek(frame);
        position_ = double(frame);
    } else {
        if (!file_->seek(frame))
            return false;
        position_ = double(file_->tell());
    }
    clock.reset(position_);
    meter.clear();
    // After a seek there may be frames to render again, so a stream that was only playing out its
    // last ones goes back to Playing.
    if (state == State::Draining)
        state = State::Playing;
    return true;
}

// What was taken but not heard is taken again: from the frames kept, or by a seek.
void FileStream::stopPulling(double heard)
{
    if (heard < position_ - 0.5) {
        const double perFrame = double(file_->rate()) / (ahead_ ? ahead_->outRate() : file_->rate());
        // Turns source frames into output frames: position 44100 with 39690 heard, from 44100 Hz
        // to 48000 Hz, gives 4410 / 0.91875 = 4800 to take back.
        const auto back = std::size_t(std::llround((position_ - heard) / perFrame));
        if (ahead_ && ahead_->unread(back) == back) {
            position_ -= double(back) * perFrame;
            if (state == State::Draining)
                state = State::Playing;
        } else {
            // The frames kept do not reach back far enough, so decoding starts again at the source
            // frame nearest to what was heard.
            seekFrames(static_cast<std::int64_t>(std::llround(heard)));
        }
    }
    clock.reset(position_);
}

std::uint32_t FileStream::getData(void* buffer, std::uint32_t bytes)
{
    if (!decoding() || !buffer)
        return BASS_FAILURE32;
    const std::size_t frameBytes = std::size_t(sampleBytes()) * std::size_t(channels());
    std::size_t frames = bytes / frameBytes;
    std::size_t got = 0;
    if (sampleBytes() == 4) {
        got = file_->read(static_cast<float*>(buffer), frames);
    } else {
        decoded_.resize(frames * std::size_t(channels()));
        got = file_->read(decoded_.data(), frames);
        auto* dst = static_cast<std::int16_t*>(buffer);
        // The upper limit sits one step below 1.0 because 32768 does not fit in 16 bits: 1.0 gives
        // 32767 and -1.0 gives -32768.
        for (std::size_t i = 0; i < got * std::size_t(channels()); ++i)
            dst[i] = static_cast<std::int16_t>(std::lrint(std::clamp(decoded_[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
    }
    position_ += double(got);
    return static_cast<std::uint32_t>(got * frameBytes);
}

std::uint32_t FileStream::activity(EngineClock::time_point now) const
{
    if (decoding())
        return file_->ended() ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PLAYING;
    return Channel::activity(now);
}
