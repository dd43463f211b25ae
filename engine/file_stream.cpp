#include "file_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr std::size_t kChunkFrames = 4096;
}

std::shared_ptr<FileStream> FileStream::open(const char* path, std::uint64_t offset, std::uint64_t length, std::uint32_t flags,
                                             int outRate)
{
    if (!path || !*path)
        return nullptr;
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
    return std::shared_ptr<FileStream>(new FileStream(flags, std::move(file), outRate));
}

FileStream::FileStream(std::uint32_t flags, std::unique_ptr<Mp3File> file, int outRate)
    : Channel(flags), file_(std::move(file))
{
    clock.reset(0);
    if (!decoding())
        converter_.setFormat(file_->rate(), file_->channels(), outRate);
}

std::size_t FileStream::render(float* out, std::size_t frames, int outRate, bool& exhausted)
{
    if (converter_.outRate() != outRate || converter_.inRate() != file_->rate() || converter_.inChannels() != file_->channels()) {
        converter_.setFormat(file_->rate(), file_->channels(), outRate);
        primeConverter();
    }
    std::size_t done = 0;
    exhausted = false;
    while (done < frames) {
        std::size_t available = (pending_.size() - pendingAt_) / 2;
        if (available == 0) {
            pending_.clear();
            pendingAt_ = 0;
            decoded_.resize(kChunkFrames * std::size_t(file_->channels()));
            std::size_t got = file_->read(decoded_.data(), kChunkFrames);
            if (got == 0) {
                if (!drained_) {
                    drained_ = true;
                    converter_.drain(pending_);
                    continue;
                }
                exhausted = true;
                break;
            }
            converter_.process(decoded_.data(), got, pending_);
            continue;
        }
        std::size_t n = std::min(available, frames - done);
        std::memcpy(out + 2 * done, pending_.data() + pendingAt_, n * 2 * sizeof(float));
        pendingAt_ += 2 * n;
        done += n;
    }
    position_ += double(done) * file_->rate() / outRate;
    if (exhausted && file_->frames() >= 0)
        position_ = double(file_->frames());
    return done;
}

void FileStream::primeConverter()
{
    const std::int64_t start = file_->tell();
    const std::size_t history = converter_.historyFrames(std::size_t(std::max<std::int64_t>(start, 0)));
    if (history == 0 || !file_->seek(start - std::int64_t(history)))
        return;
    decoded_.resize(history * std::size_t(file_->channels()));
    std::size_t got = 0;
    while (got < history) {
        std::size_t n = file_->read(decoded_.data() + got * std::size_t(file_->channels()), history - got);
        if (n == 0)
            break;
        got += n;
    }
    converter_.prime(decoded_.data(), got);
}

std::uint64_t FileStream::length() const
{
    if (file_->frames() < 0)
        return kFailure64;
    return framesToBytes(double(file_->frames()));
}

std::uint64_t FileStream::filePosition(std::uint32_t mode) const
{
    if (mode == BASS_FILEPOS_END)
        return file_->audioLength();
    return kFailure64;
}

bool FileStream::seekFrames(std::int64_t frame)
{
    if (!file_->seek(frame))
        return false;
    converter_.reset();
    drained_ = false;
    pending_.clear();
    pendingAt_ = 0;
    primeConverter();
    position_ = double(file_->tell());
    clock.reset(position_);
    meter.clear();
    if (state == State::Draining)
        state = State::Playing;
    return true;
}

void FileStream::stopPulling(double heard)
{
    if (heard < position_ - 0.5)
        seekFrames(static_cast<std::int64_t>(std::llround(heard)));
    clock.reset(position_);
}

std::uint32_t FileStream::getData(void* buffer, std::uint32_t bytes)
{
    if (!decoding() || !buffer)
        return kFailure32;
    const std::size_t frameBytes = std::size_t(sampleBytes()) * std::size_t(channels());
    std::size_t frames = bytes / frameBytes;
    std::size_t got = 0;
    if (sampleBytes() == 4) {
        got = file_->read(static_cast<float*>(buffer), frames);
    } else {
        decoded_.resize(frames * std::size_t(channels()));
        got = file_->read(decoded_.data(), frames);
        auto* dst = static_cast<std::int16_t*>(buffer);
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
