// Ogg Vorbis and Opus decoded as a station sends them, in pieces of any size: every link
// gives exactly its source's samples, the encoder's padding at a link's end left out.
#include "engine_test_util.h"
#include "sniffing_decoder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

struct Decoded {
    std::size_t frames = 0;
    int rate = 0;
};

Decoded decodeInPieces(const std::string& bytes, std::size_t piece)
{
    SniffingDecoder decoder("application/ogg");
    Decoded out;
    auto sink = [&](const float*, std::size_t frames, int rate, int) {
        out.frames += frames;
        out.rate = rate;
    };
    auto titles = [](const std::string&) {};
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        EXPECT_TRUE(decoder.feed(reinterpret_cast<const unsigned char*>(bytes.data() + at), std::min(piece, bytes.size() - at), sink, titles));
    EXPECT_TRUE(decoder.finish(sink, titles));
    return out;
}

}  // namespace

TEST(OggDecoding, ChainedLinksGiveExactlyTheirSamples)
{
    for (const char* file : {"titles.opus", "titles_vorbis.ogg"}) {
        std::ifstream in(fixture(file), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << file;
        for (std::size_t piece : {std::size_t(1000), std::size_t(16384)}) {
            const Decoded d = decodeInPieces(bytes, piece);
            EXPECT_EQ(d.rate, 48000) << file;
            EXPECT_EQ(d.frames, 2u * 4u * 48000u) << file << " in pieces of " << piece << " bytes: two links of 4 s";
        }
    }
}
