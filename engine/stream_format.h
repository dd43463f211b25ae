// Which decoder a network stream needs, from its first bytes and, where they do not tell, from
// the reply's content type. Pure, no I/O.
#pragma once

#include <cstddef>
#include <string_view>

enum class StreamFormat { Undecided, Mp3, Adts, Ogg, Unsupported };

struct FormatGuess {
    StreamFormat format = StreamFormat::Undecided;
    std::size_t offset = 0;  // where the audio starts in the bytes looked at
    // Unsupported: the container or list recognised ("HLS", "MPEG-TS", "MP4", "Matroska",
    // "FLV"); nullptr when the bytes are not the audio that the content type named.
    const char* container = nullptr;
};

// Looks at the first bytes of a body. Audio is recognised by two frame or page headers in a
// row (a stream may start in the middle of a frame); container and playlist formats that are
// not audio are Unsupported. Undecided while more bytes may tell; with `complete` (no more
// bytes will come, or enough were seen) the content type decides.
FormatGuess guessStreamFormat(std::string_view start, std::string_view contentType, bool complete);

// The format a content type names; Undecided for an unknown or missing type.
StreamFormat formatOfContentType(std::string_view contentType);

// Length of the ADTS frame whose header starts `bytes` (at least 7 of them), 0 when it is none.
std::size_t adtsFrameLength(const unsigned char* bytes);

// Length of the Ogg page whose header starts `bytes`, when `available` bytes hold its header;
// 0 when it is none, 1 when more bytes are needed to tell.
std::size_t oggPageLength(const unsigned char* bytes, std::size_t available);
