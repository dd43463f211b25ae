#include "ogg_reader.h"

#include "stream_format.h"

#include <array>
#include <cstring>

namespace {

constexpr std::size_t kHeaderSize = 27;
constexpr std::size_t kMaxBuffer = 1 << 20;

std::array<std::uint32_t, 256> crcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i << 24;
        for (int k = 0; k < 8; ++k)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        table[i] = r;
    }
    return table;
}

std::uint32_t pageCrc(const unsigned char* p, std::size_t size)
{
    static const auto table = crcTable();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = (i >= 22 && i < 26) ? 0 : p[i];  // the CRC field counts as zero
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

// The top byte is cast before its shift: as an int, a value of 128 or more would run into the sign
// bit.
std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

}  // namespace

bool OggReader::push(std::string_view data, const PacketSink& sink)
{
    buffer_.append(data);
    std::size_t at = 0;
    bool go = true;
    while (go) {
        const std::size_t found = buffer_.find("OggS", at);
        if (found == std::string::npos) {
            // The last three bytes stay, as they may begin an "OggS" that the next push completes.
            at = buffer_.size() > 3 ? buffer_.size() - 3 : 0;
            break;
        }
        at = found;
        const auto* p = reinterpret_cast<const unsigned char*>(buffer_.data() + at);
        const std::size_t available = buffer_.size() - at;
        const std::size_t length = oggPageLength(p, available);
        if (length == 1 || (length > 1 && available < length))
            break;  // the page is not complete yet
        if (length == 0 || pageCrc(p, length) != le32(p + 22)) {
            // A damaged page's length may be wrong too, so the search resumes one byte on and not
            // behind the page.
            ++at;  // not a page: look further
            continue;
        }
        go = page(p, kHeaderSize + p[26], sink);
        at += length;
    }
    buffer_.erase(0, at);
    if (buffer_.size() > kMaxBuffer)
        buffer_.clear();
    return go;
}

bool OggReader::page(const unsigned char* p, std::size_t headerSize, const PacketSink& sink)
{
    const std::uint32_t serial = le32(p + 14);
    const bool continued = p[5] & 1;
    const bool first = p[5] & 2;
    const bool last = p[5] & 4;
    const auto granule = std::int64_t(le32(p + 6) | std::uint64_t(le32(p + 10)) << 32);
    std::string& packet = partial_[serial];
    if (!continued)
        packet.clear();  // a packet whose rest was lost
    const char* body = reinterpret_cast<const char*>(p + headerSize);
    std::size_t lastEnd = headerSize;  // the segment that ends the page's last packet
    for (std::size_t i = kHeaderSize; i < headerSize; ++i)
        if (p[i] < 255)
            lastEnd = i;
    for (std::size_t i = kHeaderSize; i < headerSize; ++i) {
        packet.append(body, p[i]);
        body += p[i];
        if (packet.size() > kMaxBuffer)
            packet.clear();
        if (p[i] < 255) {
            const bool go = sink(Packet{serial, first, i == lastEnd, last, granule, packet});
            packet.clear();
            if (!go)
                return false;
        }
    }
    if (last)
        partial_.erase(serial);  // end of the logical stream
    return true;
}
