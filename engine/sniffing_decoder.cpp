/*
 * Collects a stream's first bytes until the format guess settles, then creates the matching
 * decoder and passes it everything collected. Later bytes go straight to that decoder. A format
 * without a decoder makes feed() fail from then on.
 */
#include "sniffing_decoder.h"

#include "adts_stream_decoder.h"
#include "feed_decoder.h"
#include "ogg_stream_decoder.h"

namespace {
std::unique_ptr<StreamDecoder> decoderFor(StreamFormat format)
{
    switch (format) {
    case StreamFormat::Mp3: {
        auto mp3 = std::make_unique<FeedDecoder>();
        return mp3->valid() ? std::move(mp3) : nullptr;
    }
    case StreamFormat::Adts: return std::make_unique<AdtsStreamDecoder>();
    case StreamFormat::Ogg: return std::make_unique<OggStreamDecoder>();
    case StreamFormat::Undecided:
    case StreamFormat::Unsupported: break;
    }
    return nullptr;
}
}  // namespace

bool SniffingDecoder::feed(const unsigned char* data, std::size_t size, const Sink& sink, const TitleSink& titles)
{
    if (decoder_)
        return decoder_->feed(data, size, sink, titles);
    if (format_ != StreamFormat::Undecided)
        return false;
    start_.append(reinterpret_cast<const char*>(data), size);
    // From 64 KiB on the guess must settle, so start_ stops growing.
    return decide(start_.size() >= kLookAhead, sink, titles);
}

bool SniffingDecoder::finish(const Sink& sink, const TitleSink& titles)
{
    // With the format already settled no bytes are held back here, so only success or failure is
    // left to report.
    if (decoder_ || format_ != StreamFormat::Undecided)
        return decoder_ != nullptr;
    // An empty body counts as success.
    return start_.empty() || decide(true, sink, titles);
}

bool SniffingDecoder::decide(bool complete, const Sink& sink, const TitleSink& titles)
{
    const FormatGuess guess = guessStreamFormat(start_, contentType_, complete);
    if (guess.format == StreamFormat::Undecided)
        return true;
    format_ = guess.format;
    decoder_ = decoderFor(format_);
    if (!decoder_)
        return false;
    const std::string start = std::move(start_);
    start_.clear();
    // Skips the bytes before the first recognised header, such as the tail of a frame the stream
    // was joined in.
    return decoder_->feed(reinterpret_cast<const unsigned char*>(start.data()) + guess.offset, start.size() - guess.offset, sink, titles);
}
