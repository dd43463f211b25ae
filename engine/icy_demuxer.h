// Takes ICY (Shoutcast/Icecast) in-band metadata out of a radio stream's body: every
// `metaint` audio bytes the server inserts one length byte n and n*16 bytes of meta text
// (StreamTitle='...';StreamUrl='...';), padded with NULs. Pure: bytes in, audio bytes and
// meta texts out; data may be cut anywhere between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IcyDemuxer {
public:
    // metaint 0: the stream carries no metadata; every byte is audio.
    explicit IcyDemuxer(std::uint64_t metaint = 0) : metaint_(metaint), audioLeft_(metaint) {}

    // Splits `data` into audio bytes (appended to `audio`) and complete meta blocks (appended
    // to `metas`, without the NUL padding; empty blocks, which mean "no change", are skipped).
    void push(std::string_view data, std::string& audio, std::vector<std::string>& metas);

    std::uint64_t metaint() const { return metaint_; }

    // Parses the value of an icy-metaint header: decimal digits, surrounding blanks allowed.
    // Anything else gives 0 (no metadata); values beyond 2^40 saturate there.
    static std::uint64_t parseMetaint(std::string_view value);

private:
    enum class Part { Audio, Length, Meta };

    std::uint64_t metaint_;
    std::uint64_t audioLeft_;
    std::size_t metaLeft_ = 0;
    Part part_ = Part::Audio;
    std::string meta_;
};
