/*
 * Names a stream's format from its first bytes. guessStreamFormat rules out known containers, then
 * walks the offsets looking for two frame headers or Ogg pages in a row, since a single header's
 * pattern also turns up by chance in other data. The checks answer NeedMore when the bytes end too
 * early, which leaves the guess Undecided until the caller brings more or sets `complete`. Nothing
 * is kept between calls, so each one needs the whole start again.
 */
#include "stream_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace {

const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Length of the MPEG audio frame whose header starts `b` (4 bytes), 0 when it is none. Free
// format (bitrate index 0) is not recognised.
std::size_t mpegFrameLength(const unsigned char* b)
{
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (b[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (b[1] >> 1) & 3;    // 3: I, 2: II, 1: III
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    // Reserved values are refused here, which also keeps the indexes below inside the 15 columns
    // and the 3 rates.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static constexpr std::array<std::array<int, 15>, 5> kbits = {{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2 I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2 II, III
    }};
    static constexpr int rates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int row = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const long bitrate = kbits[std::size_t(row)][std::size_t(bitrateIndex)] * 1000L;
    const long rate = rates[rateIndex] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
    const int padding = (b[2] >> 1) & 1;
    if (layer == 3)
        return std::size_t((12 * bitrate / rate + padding) * 4);
    // MPEG-1 layer III at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 gives 417 bytes, 418 with
    // padding. Layer III below MPEG-1 has half the samples in a frame, hence 72.
    const long perFrame = (layer == 1 && !mpeg1) ? 72 : 144;
    return std::size_t(perFrame * bitrate / rate + padding);
}

// Compares version, layer and sample rate. Bitrate and padding may differ from frame to frame, and
// the checksum bit is ignored.
bool sameMpegStream(const unsigned char* a, const unsigned char* b)
{
    return (a[1] & 0xFE) == (b[1] & 0xFE) && (a[2] & 0x0C) == (b[2] & 0x0C);
}

// Compares the profile, the sample rate and all three channel bits, which straddle b[2] and b[3];
// the MPEG version, checksum and private bits are masked out.
bool sameAdtsStream(const unsigned char* a, const unsigned char* b)
{
    return (a[1] & 0xF6) == (b[1] & 0xF6) && (a[2] & 0xFD) == (b[2] & 0xFD) && (a[3] & 0xC0) == (b[3] & 0xC0);
}

enum class Match { No, Yes, NeedMore };

// A header of `format` at `at`, followed by a second one where the first says it ends.
template <class Length, class Same>
Match twoHeaders(const unsigned char* b, std::size_t size, std::size_t at, std::size_t headerSize, Length length, Same same)
{
    // `at` must not exceed `size`, or the unsigned difference wraps round.
    if (size - at < headerSize)
        return Match::NeedMore;
    const std::size_t n = length(b + at);
    if (n < headerSize)
        return Match::No;
    // A frame of 417 bytes with a 4-byte header needs 421 bytes from `at` on.
    if (size - at < n + headerSize)
        return Match::NeedMore;
    return length(b + at + n) >= headerSize && same(b + at, b + at + n) ? Match::Yes : Match::No;
}

// Like twoHeaders, but the next page is known by its four-letter mark alone.
Match oggAt(const unsigned char* b, std::size_t size, std::size_t at)
{
    const std::size_t n = oggPageLength(b + at, size - at);
    if (n == 0)
        return Match::No;
    if (n == 1 || size - at < n + 4)
        return Match::NeedMore;
    return std::equal(b + at + n, b + at + n + 4, "OggS") ? Match::Yes : Match::No;
}

// Containers and lists that carry no audio of ours: HLS, video, MP4. Their name, or nullptr.
const char* notAudio(std::string_view s)
{
    if (s.starts_with("#EXTM3U"))
        return "HLS";
    if (s.starts_with("\x1A\x45\xDF\xA3"))
        return "Matroska";
    if (s.starts_with("FLV\x01"))
        return "FLV";
    // The size is checked first because substr throws when it starts past the end.
    if (s.size() >= 8 && s.substr(4, 4) == "ftyp")
        return "MP4";
    // MPEG transport stream: a sync byte every 188 bytes.
    constexpr std::size_t packet = 188, packets = 5;
    // The stream may have been joined in mid-packet, so each of the 188 possible phases is tried.
    // Five sync bytes span 4 * 188 = 752 bytes, and the last must still lie within `s`.
    for (std::size_t at = 0; at < packet && at + packet * (packets - 1) < s.size(); ++at) {
        std::size_t k = 0;
        while (k < packets && s[at + k * packet] == 0x47)
            ++k;
        if (k == packets)
            return "MPEG-TS";
    }
    return nullptr;
}

std::string lowercase(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Returns the whole page's length, 0 when no page starts here, and 1 when one seems to but its
// header is not complete. A real page has at least 27 bytes, so 1 cannot be mistaken for a length.
std::size_t oggPageLength(const unsigned char* b, std::size_t available)
{
    if (available < 27)
        return available >= 4 && std::equal(b, b + 4, "OggS") ? 1 : 0;
    if (!std::equal(b, b + 4, "OggS") || b[4] != 0 || b[5] > 7)
        return 0;
    const std::size_t segments = b[26];
    if (available < 27 + segments)
        return 1;
    // The header, its table of segment sizes, then the segments: at most 27 + 255 + 255 * 255 =
    // 65307 bytes.
    std::size_t length = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i)
        length += b[27 + i];
    return length;
}

std::size_t adtsFrameLength(const unsigned char* b)
{
    if (b[0] != 0xFF || (b[1] & 0xF6) != 0xF0 || ((b[2] >> 2) & 0x0F) > 12)
        return 0;
    // A 13-bit length spread over three bytes, header included. With the low bits of b[3] zero,
    // b[4] = 0x2E and b[5] = 0xE0 it is 46 * 8 + 7 = 375.
    const std::size_t length = std::size_t(b[3] & 3) << 11 | std::size_t(b[4]) << 3 | std::size_t(b[5] >> 5);
    const std::size_t header = (b[1] & 1) ? 7 : 9;
    return length > header ? length : 0;
}

StreamFormat formatOfContentType(std::string_view contentType)
{
    // Parameters are cut off and case is ignored: "Audio/AACP; x=1" is looked up as "audio/aacp".
    std::string type = lowercase(contentType.substr(0, contentType.find(';')));
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    if (type == "audio/mpeg" || type == "audio/mp3" || type == "audio/x-mpeg")
        return StreamFormat::Mp3;
    if (type == "audio/aac" || type == "audio/aacp" || type == "audio/x-aac" || type == "audio/x-aacp")
        return StreamFormat::Adts;
    if (type == "application/ogg" || type == "audio/ogg" || type == "audio/opus" || type == "audio/vorbis" ||
        type == "audio/x-ogg" || type == "application/x-ogg")
        return StreamFormat::Ogg;
    return StreamFormat::Undecided;
}

FormatGuess guessStreamFormat(std::string_view start, std::string_view contentType, bool complete)
{
    if (const char* container = notAudio(start.substr(0, 1024)))
        return {StreamFormat::Unsupported, 0, container};
    if (start.starts_with("ID3"))
        return {StreamFormat::Mp3, 0};  // a tag in front of MP3 audio
    const unsigned char* b = bytesOf(start);
    const std::size_t size = start.size();
    bool needMore = false;
    for (std::size_t at = 0; at < size; ++at) {
        Match m = Match::No;
        StreamFormat format = StreamFormat::Undecided;
        if (b[at] == 'O') {
            m = oggAt(b, size, at);
            format = StreamFormat::Ogg;
        } else if (b[at] == 0xFF && at + 1 < size) {
            // Layer bits of zero, which MPEG audio reserves, mark ADTS, so no header can pass for
            // both.
            const bool adts = (b[at + 1] & 0xF6) == 0xF0;
            format = adts ? StreamFormat::Adts : StreamFormat::Mp3;
            m = adts ? twoHeaders(b, size, at, 7, adtsFrameLength, sameAdtsStream)
                     : twoHeaders(b, size, at, 4, mpegFrameLength, sameMpegStream);
        }
        if (m == Match::Yes)
            return {format, at};
        // A header whose follower has not arrived yet: an earlier start may still be audio.
        needMore = needMore || m == Match::NeedMore;
        // Going on could settle on a later offset and lose the frames before it. With `complete`
        // set no more bytes are awaited, so the scan passes over the unfinished candidate.
        if (needMore && !complete)
            return {};
    }
    if (!complete)
        return {};
    // Nothing recognisable: the content type decides; without one, MP3 as ever.
    StreamFormat named = formatOfContentType(contentType);
    if (named == StreamFormat::Undecided || named == StreamFormat::Mp3)
        return {StreamFormat::Mp3, 0};
    // The type promised AAC or Ogg, but no such audio was found.
    return {StreamFormat::Unsupported, 0};
}
