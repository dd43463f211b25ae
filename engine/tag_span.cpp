#include "tag_span.h"

#include <cstring>

namespace {
// A file rarely carries more than a couple of tags at each end.
constexpr int kMaxTagsPerEnd = 4;
constexpr std::uint64_t kId3v2HeaderBytes = 10;
constexpr std::uint64_t kId3v1Bytes = 128;
constexpr std::uint64_t kApeFooterBytes = 32;

std::uint64_t syncSafe(const unsigned char* b)
{
    if ((b[0] | b[1] | b[2] | b[3]) & 0x80)
        return ~std::uint64_t{0};
    return (std::uint64_t{b[0]} << 21) | (std::uint64_t{b[1]} << 14) | (std::uint64_t{b[2]} << 7) | b[3];
}

std::uint32_t littleEndian32(const unsigned char* b)
{
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

// Bytes of an ID3v2 tag whose 10-byte header or footer is `b` (marker "ID3" or "3DI"); 0
// when it is none. The tag's body lies after a header, before a footer.
std::uint64_t id3v2Bytes(const unsigned char* b, const char* marker)
{
    if (std::memcmp(b, marker, 3) != 0 || b[3] == 0xFF || b[4] == 0xFF)
        return 0;
    const std::uint64_t body = syncSafe(b + 6);
    if (body == ~std::uint64_t{0})
        return 0;
    const bool footer = (b[5] & 0x10) != 0;
    return kId3v2HeaderBytes + body + (footer ? kId3v2HeaderBytes : 0);
}

// Bytes of the tag that ends at `end`, 0 when none does.
std::uint64_t trailingTag(std::uint64_t end, const ByteReader& read)
{
    unsigned char b[kApeFooterBytes];
    if (end >= kApeFooterBytes && read(end - kApeFooterBytes, b, kApeFooterBytes) && std::memcmp(b, "APETAGEX", 8) == 0) {
        // The size counts the items and the footer; a header, when flagged, comes on top.
        const bool header = (littleEndian32(b + 20) & 0x80000000u) != 0;
        return std::uint64_t{littleEndian32(b + 12)} + (header ? kApeFooterBytes : 0);
    }
    if (end >= kId3v1Bytes && read(end - kId3v1Bytes, b, 3) && std::memcmp(b, "TAG", 3) == 0)
        return kId3v1Bytes;
    if (end >= kId3v2HeaderBytes && read(end - kId3v2HeaderBytes, b, kId3v2HeaderBytes))
        return id3v2Bytes(b, "3DI");
    return 0;
}
}  // namespace

std::uint64_t audioDataLength(std::uint64_t size, const ByteReader& read)
{
    std::uint64_t begin = 0;
    unsigned char b[kId3v2HeaderBytes];
    for (int i = 0; i < kMaxTagsPerEnd && size - begin >= kId3v2HeaderBytes && read(begin, b, sizeof b); ++i) {
        const std::uint64_t tag = id3v2Bytes(b, "ID3");
        if (tag == 0 || tag > size - begin)
            break;
        begin += tag;
    }
    std::uint64_t end = size;
    for (int i = 0; i < kMaxTagsPerEnd; ++i) {
        const std::uint64_t tag = trailingTag(end, read);
        if (tag == 0 || tag > end - begin)
            break;
        end -= tag;
    }
    return end - begin;
}
