// A stream on an MP3 file: played through the mixer, or (BASS_STREAM_DECODE) decoded by the
// caller with BASS_ChannelGetData as float samples over a byte range of the file.
#pragma once

#include "channel.h"
#include "converter.h"
#include "mp3_file.h"

#include <memory>
#include <vector>

class FileStream : public Channel {
public:
    // nullptr when the file cannot be opened or decoded. `outRate`: the output's rate, which a
    // played stream's converter is set up for here rather than in the output's callback.
    static std::shared_ptr<FileStream> open(const char* path, std::uint64_t offset, std::uint64_t length, std::uint32_t flags,
                                            int outRate);

    std::size_t render(float* out, std::size_t frames, int outRate, bool& exhausted) override;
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

private:
    FileStream(std::uint32_t flags, std::unique_ptr<Mp3File> file, int outRate);
    // Feeds the converter the frames before the decoder's position, so that the first
    // converted frames from it are exact.
    void primeConverter();

    std::unique_ptr<Mp3File> file_;
    Converter converter_;
    std::vector<float> decoded_;   // one chunk from the decoder
    std::vector<float> pending_;   // converted stereo frames not yet rendered
    std::size_t pendingAt_ = 0;    // first unrendered sample in pending_
    double position_ = 0;          // source frames rendered (or delivered to GetData)
    bool drained_ = false;         // the converter gave out its tail after the last frame
};
