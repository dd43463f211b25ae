// The decoder of a network stream, chosen once its first bytes (and the reply's content type)
// tell the format: MP3 with libmpg123, AAC, Vorbis and Opus with FFmpeg (loaded only then).
#pragma once

#include "stream_decoder.h"
#include "stream_format.h"

#include <memory>
#include <string>

class SniffingDecoder : public StreamDecoder {
public:
    static constexpr std::size_t kLookAhead = 64 * 1024;  // bytes looked at before the type decides

    explicit SniffingDecoder(std::string contentType) : contentType_(std::move(contentType)) {}

    bool feed(const unsigned char* data, std::size_t size, const Sink& sink, const TitleSink& titles) override;
    // No more bytes will come: decides with those seen and decodes them.
    bool finish(const Sink& sink, const TitleSink& titles);
    double usualPieceSeconds() const override { return decoder_ ? decoder_->usualPieceSeconds() : 0; }

    // Once feed or finish returned false: why (a BASS_ERROR_* code) and what was seen, for
    // the log ("HLS", "audio/flac").
    int failure() const;
    std::string failureDetail() const;

private:
    bool decide(bool complete, const Sink& sink, const TitleSink& titles);

    std::string contentType_;
    std::string start_;
    StreamFormat format_ = StreamFormat::Undecided;
    const char* container_ = nullptr;  // an unsupported container recognised
    std::unique_ptr<StreamDecoder> decoder_;
};
