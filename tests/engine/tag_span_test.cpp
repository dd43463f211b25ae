// The audio data between an MP3 file's tags.
#include "tag_span.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Builds MP3 files in memory, tags around a run of 0xFF bytes, and checks how many bytes
// audioDataLength counts as audio. This function makes only the ten bytes of an ID3v2 header, or
// of a footer when the marker is "3DI"; withBody adds the body, while ape and id3v1 return whole
// tags. The size is stored in four groups of 7 bits, highest first, so 300 becomes 00 00 02 2C.
// audioIn then serves the finished string through a read callback.
std::string id3v2(std::uint32_t body, bool footer, const char* marker = "ID3")
{
    std::string tag(marker, 3);
    tag += '\x04';
    tag += '\x00';
    tag += footer ? '\x10' : '\x00';
    for (int shift : {21, 14, 7, 0})
        tag += char((body >> shift) & 0x7F);
    return tag;
}

// The caller passes the same size here and to id3v2; if they differ, the header lies about its
// body.
std::string withBody(const std::string& header, std::uint32_t body) { return header + std::string(body, '\0'); }

// 3 + 125 makes the fixed 128 bytes of an ID3v1 tag.
std::string id3v1() { return "TAG" + std::string(125, 'x'); }

// An APE tag of `items` bytes of items, with its footer, and its header when asked.
std::string ape(std::uint32_t items, bool header)
{
    auto block = [&](bool isHeader) {
        std::string b = "APETAGEX";
        auto le = [&b](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b += char((v >> (8 * i)) & 0xFF);
        };
        le(2000);
        // The size covers the items and the footer but not the header: 100 items bytes give 132,
        // while the tag with a header takes 164.
        le(items + 32);
        le(1);
        // Bit 31 says that the tag has a header, bit 29 that this block is the header and not the
        // footer.
        le((header ? 0x80000000u : 0) | (isHeader ? 0x20000000u : 0));
        // Eight reserved bytes fill the block to 32: 8 of marker, 16 of numbers, 8 of zeros.
        b += std::string(8, '\0');
        return b;
    };
    return (header ? block(true) : std::string()) + std::string(items, 'i') + block(false);
}

std::uint64_t audioIn(const std::string& file)
{
    return audioDataLength(file.size(), [&file](std::uint64_t at, unsigned char* out, std::size_t count) {
        // A read that would pass the end fails as a whole and leaves the output untouched.
        if (at + count > file.size())
            return false;
        std::memcpy(out, file.data() + at, count);
        return true;
    });
}

}  // namespace

TEST(TagSpan, TagsAtBothEndsAreLeftOut)
{
    const std::string audio(5000, '\xFF');
    // The 1 << 20 body in the last row is stored as 00 40 00 00; read as plain 8-bit bytes that
    // would be four times too much.
    struct Case {
        const char* name;
        std::string front;
        std::string back;
    } cases[] = {
        {"none", "", ""},
        {"ID3v2", withBody(id3v2(300, false), 300), ""},
        {"ID3v2 with footer", withBody(id3v2(300, true), 300) + id3v2(300, true, "3DI"), ""},
        {"two ID3v2", withBody(id3v2(10, false), 10) + withBody(id3v2(20, false), 20), ""},
        {"ID3v1", "", id3v1()},
        {"APE without header", "", ape(100, false)},
        {"APE with header and ID3v1", "", ape(100, true) + id3v1()},
        {"appended ID3v2", "", withBody(id3v2(50, true), 50) + id3v2(50, true, "3DI")},
        {"all", withBody(id3v2(1 << 20, true), 1 << 20) + id3v2(1 << 20, true, "3DI"), ape(64, true) + id3v1()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(audioIn(c.front + audio + c.back), audio.size());
    }
}

TEST(TagSpan, TagSizesBeyondTheFileCountNothing)
{
    const std::string audio(5000, '\xFF');
    // A header that claims more than the file holds, and an APE footer claiming the same.
    EXPECT_EQ(audioIn(id3v2(200u << 20, false) + audio), audio.size() + 10);
    std::string bigApe = ape(10, false);
    bigApe[12] = '\xFF';
    bigApe[13] = '\xFF';
    bigApe[14] = '\xFF';
    EXPECT_EQ(audioIn(audio + bigApe), audio.size() + bigApe.size());
    EXPECT_EQ(audioIn(""), 0u);
    // Three bytes are too short for an ID3v1 tag, so the marker alone counts as data.
    EXPECT_EQ(audioIn("TAG"), 3u);
}
