// Ogg pages in as bytes arrive, whole packets out. Pages are checked by their CRC; after
// junk or a damaged page the reader looks for the next page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class OggReader {
public:
    struct Packet {
        std::uint32_t serial;  // the logical stream
        bool first;            // from the stream's first page (beginning of stream)
        bool pageEnd;          // the last packet that ends on its page
        bool streamEnd;        // from the stream's last page (end of stream)
        std::int64_t granule;  // of the page it ends on: samples up to the page's end; -1 none
        std::string_view data;
    };
    using PacketSink = std::function<bool(const Packet&)>;  // false stops reading

    // Takes bytes and hands on every packet they complete; false when the sink stopped.
    bool push(std::string_view data, const PacketSink& sink);

private:
    bool page(const unsigned char* p, std::size_t headerSize, const PacketSink& sink);

    std::string buffer_;
    std::map<std::uint32_t, std::string> partial_;  // a packet continued on the next page
};
