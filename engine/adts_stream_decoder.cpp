/*
 * Collects network bytes in a buffer, cuts ADTS frames off its front and hands each to the AAC
 * decoder, which is opened on the first feed. A partial frame stays buffered for the next call.
 */
#include "adts_stream_decoder.h"

#include "stream_format.h"

namespace {
constexpr std::size_t kHeaderSize = 7;
constexpr std::size_t kMaxBuffer = 1 << 16;

std::size_t frameAt(const std::string& s, std::size_t at)
{
    // `at` must not exceed the size, or the unsigned subtraction wraps.
    return s.size() - at >= kHeaderSize ? adtsFrameLength(reinterpret_cast<const unsigned char*>(s.data() + at)) : 0;
}
}  // namespace

std::size_t AdtsStreamDecoder::nextFrame()
{
    while (buffer_.size() >= kHeaderSize) {
        const std::size_t length = frameAt(buffer_, 0);
        // Once in step, a valid header is enough and the frame is taken as soon as it is complete.
        if (length > 0 && synced_)
            return buffer_.size() >= length ? length : 0;
        if (length > 0) {
            // Out of step, a 300-byte frame waits for 307 bytes, so that the following header can
            // be checked.
            if (buffer_.size() < length + kHeaderSize)
                return 0;
            if (frameAt(buffer_, length) > 0) {
                synced_ = true;
                return length;
            }
        }
        // Junk: on to the next candidate.
        synced_ = false;
        // Searching from index 1 passes over the rejected byte, so each round shortens the buffer.
        const std::size_t next = buffer_.find('\xFF', 1);
        buffer_.erase(0, next == std::string::npos ? buffer_.size() : next);
    }
    return 0;
}

bool AdtsStreamDecoder::feed(const unsigned char* data, std::size_t size, const Sink& sink, const TitleSink&)
{
    if (!decoder_.isOpen() && !decoder_.open(AvDecoder::Codec::Aac))
        return false;
    buffer_.append(reinterpret_cast<const char*>(data), size);
    while (const std::size_t length = nextFrame()) {
        if (!decoder_.decode(std::string_view(buffer_).substr(0, length), sink))
            return false;
        buffer_.erase(0, length);
    }
    if (buffer_.size() > kMaxBuffer)
        buffer_.clear();
    return true;
}
