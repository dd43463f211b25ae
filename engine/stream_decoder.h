// A decoder of a network stream's audio bytes, fed as they arrive: MP3 (FeedDecoder) or AAC,
// Vorbis and Opus (the FFmpeg decoders: adts_stream_decoder.h, ogg_stream_decoder.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class StreamDecoder {
public:
    // Receives decoded frames: interleaved float, with their rate and channel count.
    using Sink = std::function<void(const float* pcm, std::size_t frames, int rate, int channels)>;
    // Receives a title carried in the stream itself, as ICY meta text ("StreamTitle='...';").
    using TitleSink = std::function<void(const std::string& meta)>;

    virtual ~StreamDecoder() = default;
    // Feeds bytes and passes on everything they complete; false once the stream turned out
    // not to be decodable.
    virtual bool feed(const unsigned char* data, std::size_t size, const Sink& sink, const TitleSink& titles) = 0;
    // Seconds of audio the format's sources usually send at once, before any has arrived.
    virtual double usualPieceSeconds() const { return 0; }
};
