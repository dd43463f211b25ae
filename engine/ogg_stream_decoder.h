// Ogg Vorbis and Ogg Opus from a network stream, decoded by FFmpeg. Each new logical stream
// (a station's next title) brings its own headers: the decoder starts afresh with them and
// its comments' ARTIST and TITLE become the stream's title. Other codecs in Ogg (FLAC,
// Speex, video) make the stream undecodable.
#pragma once

#include "av_decoder.h"
#include "ogg_reader.h"
#include "stream_decoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class OggStreamDecoder : public StreamDecoder {
public:
    bool feed(const unsigned char* data, std::size_t size, const Sink& sink, const TitleSink& titles) override;
    // Encoders flush an Ogg page about once a second (ffmpeg, by default), some less often
    // at first: a page may hold a second.
    double usualPieceSeconds() const override { return 1.0; }

    // "ARTIST - TITLE" (or the one present) from a Vorbis comment block, as ICY meta text;
    // nullopt when the block is malformed.
    static std::optional<std::string> titleFromComments(std::string_view comments);

private:
    bool packet(const OggReader::Packet& p, const Sink& sink, const TitleSink& titles);
    bool firstPacket(const OggReader::Packet& p);
    bool header(std::string_view data, const TitleSink& titles);

    OggReader reader_;
    AvDecoder decoder_;
    std::optional<std::uint32_t> serial_;  // the logical stream played
    std::optional<AvDecoder::Codec> codec_;
    std::vector<std::string> headers_;
    bool startingStreams_ = false;         // among the first pages of a new group of streams
    bool video_ = false;
    std::size_t pageFrames_ = 0;           // decoded from the page being decoded
    std::int64_t pageStart_ = -1;          // granule position where that page starts
};
