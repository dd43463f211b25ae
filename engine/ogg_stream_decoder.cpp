/*
 * Raw bytes go through the Ogg reader, which hands back packets, and those become PCM for the sink
 * and titles for the title sink. First packets choose the one logical stream to play, that
 * stream's next packets are gathered as headers until the decoder can be opened, and later ones
 * are decoded. The state carried between packets belongs to one group of streams and is reset when
 * a new group begins. A false return means that the data can't be played.
 */
#include "ogg_stream_decoder.h"

#include <algorithm>
#include <cctype>

namespace {

// The caller checks that four bytes exist at `at`. The top byte is widened to unsigned before its
// shift, since 0x80 or more shifted by 24 does not fit an int.
std::uint32_t le32(std::string_view s, std::size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

std::size_t headerCount(AvDecoder::Codec codec) { return codec == AvDecoder::Codec::Vorbis ? 3 : 2; }

// Vorbis's three headers as FFmpeg takes them: a count, the first two lengths laced, the bytes.
std::string xiphLaced(const std::vector<std::string>& headers)
{
    std::string out(1, char(headers.size() - 1));
    for (std::size_t i = 0; i + 1 < headers.size(); ++i) {
        // A length is written as 255s and a remainder below 255: 600 becomes 255, 255, 90, and 255
        // becomes 255, 0. The last header's length is left out, as it is whatever remains.
        std::size_t n = headers[i].size();
        for (; n >= 255; n -= 255)
            out += char(255);
        out += char(n);
    }
    for (const auto& h : headers)
        out += h;
    return out;
}

bool keyIs(std::string_view entry, std::string_view key)
{
    // `key` must be upper case, as only the entry is folded. The size test comes first so that
    // reading the '=' position stays inside the entry.
    if (entry.size() <= key.size() || entry[key.size()] != '=')
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(entry[i])) != key[i])
            return false;
    return true;
}

}  // namespace

std::optional<std::string> OggStreamDecoder::titleFromComments(std::string_view c)
{
    if (c.size() < 8)
        return std::nullopt;
    std::size_t at = 4 + std::size_t(le32(c, 0));  // the vendor string
    if (at + 4 > c.size() || at < 4)
        return std::nullopt;
    std::uint32_t count = le32(c, at);
    at += 4;
    std::string artist, title;
    // A count larger than the block ends in nullopt, because each entry needs at least its four
    // length bytes.
    for (; count > 0; --count) {
        if (at + 4 > c.size())
            return std::nullopt;
        const std::size_t length = le32(c, at);
        at += 4;
        if (length > c.size() - at)
            return std::nullopt;
        const std::string_view entry = c.substr(at, length);
        at += length;
        // The first non-empty value of a key wins. The 7 and 6 below skip "ARTIST=" and "TITLE=".
        if (keyIs(entry, "ARTIST") && artist.empty())
            artist = entry.substr(7);
        else if (keyIs(entry, "TITLE") && title.empty())
            title = entry.substr(6);
    }
    const std::string text = artist.empty() || title.empty() ? artist + title : artist + " - " + title;
    return "StreamTitle='" + text + "';";
}

bool OggStreamDecoder::feed(const unsigned char* data, std::size_t size, const Sink& sink, const TitleSink& titles)
{
    return reader_.push(std::string_view(reinterpret_cast<const char*>(data), size),
                        [&](const OggReader::Packet& p) { return packet(p, sink, titles); });
}

bool OggStreamDecoder::packet(const OggReader::Packet& p, const Sink& sink, const TitleSink& titles)
{
    if (p.first)
        return firstPacket(p);
    // Any later packet ends the group, so the next first packet is taken as a new link and resets
    // everything.
    startingStreams_ = false;
    if (!serial_ || video_)
        return false;  // nothing here that we decode
    if (p.serial != *serial_)
        return true;   // another stream beside ours (a skeleton)
    if (!decoder_.isOpen()) {
        const bool go = header(p.data, titles);
        if (p.pageEnd)
            pageStart_ = p.granule;
        return go;
    }
    // The last page of a link ends at its granule position: what the decoder gives beyond it
    // is the encoder's padding.
    std::size_t allowed = SIZE_MAX;
    if (p.streamEnd && p.granule >= 0 && pageStart_ >= 0)
        allowed = std::size_t(std::max<std::int64_t>(0, p.granule - pageStart_));
    const bool go = decoder_.decode(p.data, [&](const float* pcm, std::size_t frames, int rate, int channels) {
        // With a page start of 96000 and a final granule of 96500, 500 frames are allowed: a block
        // of 960 is cut to 500 and the next to 0. The inner min keeps the subtraction from
        // wrapping below zero.
        frames = std::min(frames, allowed - std::min(allowed, pageFrames_));
        pageFrames_ += frames;
        if (frames > 0)
            sink(pcm, frames, rate, channels);
    });
    if (p.pageEnd) {
        pageFrames_ = 0;
        pageStart_ = p.granule;
    }
    return go;
}


bool OggStreamDecoder::firstPacket(const OggReader::Packet& p)
{
    if (!startingStreams_) {
        // A new group of logical streams (a chained stream's next link).
        startingStreams_ = true;
        serial_.reset();
        codec_.reset();
        headers_.clear();
        video_ = false;
        decoder_.close();
        pageFrames_ = 0;
        pageStart_ = -1;
    }
    std::optional<AvDecoder::Codec> codec;
    // "\x80" and "daala" are separate literals because d and a are hex digits and would be read
    // into the escape.
    if (p.data.starts_with("\x01vorbis"))
        codec = AvDecoder::Codec::Vorbis;
    else if (p.data.starts_with("OpusHead"))
        codec = AvDecoder::Codec::Opus;
    else if (p.data.starts_with("\x80theora") || p.data.starts_with("OVP80") || p.data.starts_with("\x80" "daala"))
        video_ = true;
    // The first playable stream of a group is kept. An unknown codec still returns true here;
    // packet() refuses later if no stream was chosen.
    if (codec && !serial_) {
        serial_ = p.serial;
        codec_ = codec;
        headers_.assign(1, std::string(p.data));
    }
    return true;
}

bool OggStreamDecoder::header(std::string_view data, const TitleSink& titles)
{
    headers_.emplace_back(data);
    if (headers_.size() == 2) {
        const std::string_view prefix = *codec_ == AvDecoder::Codec::Vorbis ? "\x03vorbis" : "OpusTags";
        if (!data.starts_with(prefix))
            return false;
        if (auto title = titleFromComments(data.substr(prefix.size())))
            titles(*title);
    }
    if (headers_.size() < headerCount(*codec_))
        return true;
    // Opus is opened with its first header alone, so its comment packet serves just the title.
    const std::string extradata = *codec_ == AvDecoder::Codec::Vorbis ? xiphLaced(headers_) : headers_[0];
    return decoder_.open(*codec_, extradata);
}
