/*
 * Holds back a stream's first bytes until guessStreamFormat can name their format, then makes the
 * matching decoder and hands it what was held. feed collects into start_ and lets decide judge;
 * once a decoder exists, feed only forwards to it. finish forces the decision when the bytes end
 * early. A decided format is never revised, so failure and failureDetail can work out the cause
 * from format_, container_ and decoder_.
 */
#include "sniffing_decoder.h"

#include "adts_stream_decoder.h"
#include "av_library.h"
#include "engine.h"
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
    // Decided, but no decoder came of it: the stream stays refused.
    if (format_ != StreamFormat::Undecided)
        return false;
    start_.append(reinterpret_cast<const char*>(data), size);
    return decide(start_.size() >= kLookAhead, sink, titles);
}

bool SniffingDecoder::finish(const Sink& sink, const TitleSink& titles)
{
    if (decoder_ || format_ != StreamFormat::Undecided)
        return decoder_ != nullptr;
    // A stream that ended without a byte counts as success, with nothing decoded.
    return start_.empty() || decide(true, sink, titles);
}

bool SniffingDecoder::decide(bool complete, const Sink& sink, const TitleSink& titles)
{
    const FormatGuess guess = guessStreamFormat(start_, contentType_, complete);
    // Not a failure: start_ keeps its bytes and the next feed tries again with more.
    if (guess.format == StreamFormat::Undecided)
        return true;
    format_ = guess.format;
    container_ = guess.container;
    decoder_ = decoderFor(format_);
    if (!decoder_)
        return false;
    // Taken out of start_ before decoding, as it is not needed again. Bytes in front of
    // guess.offset, such as the tail of a cut frame, are dropped.
    const std::string start = std::move(start_);
    start_.clear();
    return decoder_->feed(reinterpret_cast<const unsigned char*>(start.data()) + guess.offset, start.size() - guess.offset, sink, titles);
}

int SniffingDecoder::failure() const
{
    switch (format_) {
    case StreamFormat::Unsupported:
        if (!container_)
            return BASS_ERROR_FILEFORM;  // not the audio its content type named
        return std::string_view(container_) == "HLS" ? BASS_ERROR_HLS : BASS_ERROR_CONTAINER;
    case StreamFormat::Mp3: return decoder_ ? BASS_ERROR_FILEFORM : BASS_ERROR_MEM;
    case StreamFormat::Adts:
    case StreamFormat::Ogg: return avLibrary() ? BASS_ERROR_FILEFORM : BASS_ERROR_NOLIB;
    case StreamFormat::Undecided: break;
    }
    return BASS_ERROR_FILEFORM;
}

std::string SniffingDecoder::failureDetail() const
{
    if (container_)
        return container_;
    // Indexed by the enumerator's value, so the order must match StreamFormat's.
    const char* names[] = {"undecided", "MP3", "AAC", "Ogg", "unsupported"};
    std::string detail = names[int(format_)];
    return contentType_.empty() ? detail : detail + ", content type " + contentType_;
}
