// A stream on an MP3 file: played through the mixer from frames decoded ahead on the stream's
// own thread (DecodeAhead), or (BASS_STREAM_DECODE) decoded by the caller with
// BASS_ChannelGetData as float samples over a byte range of the file.
#pragma once

#include "channel.h"
#include "decode_ahead.h"
#include "mp3_file.h"

#include <functional>
#include <memory>
#include <vector>

class FileStream : public Channel {
public:
    // nullptr when the file cannot be opened or decoded (the calling thread's error code
    // tells why). A played stream decodes at `outRate`
    // and calls `framesArrived` (no lock held) when frames the mixer waited for are ready.
    static std::shared_ptr<FileStream> open(const char* path, std::uint64_t offset, std::uint64_t length, std::uint32_t flags,
                                            int outRate, std::function<void()> framesArrived);
    ~FileStream() override { shutdown(); }

    std::size_t render(float* out, std::size_t frames, int outRate, bool& exhausted) override;
    std::size_t ready() const override;
    std::size_t framesLeft() const override;
    void wantMore() override;
    double renderedPosition() const override { return position_; }
    int rate() const override { return file_->rate(); }
    int channels() const override { return file_->channels(); }
    int sampleBytes() const override { return decoding() && (flags & BASS_SAMPLE_FLOAT) ? 4 : 2; }

    std::uint64_t length() const override;
    std::uint64_t filePosition(std::uint32_t mode) const override;
    bool seekFrames(std::int64_t frame) override;
    std::uint32_t getData(void* buffer, std::uint32_t bytes) override;
    std::uint32_t activity(EngineClock::time_point now) const override;
    void stopPulling(double heard) override;
    void shutdown() override;

private:
    explicit FileStream(std::uint32_t flags, std::unique_ptr<Mp3File> file);

    std::unique_ptr<Mp3File> file_;
    std::unique_ptr<DecodeAhead> ahead_;  // played streams only
    std::vector<float> decoded_;          // decoding streams: one chunk from the decoder
    double position_ = 0;                 // source frames rendered (or delivered to GetData)
};
