// The ICY demuxer and the in-body response head: pure units.
#include "http_head.h"
#include "icy_demuxer.h"

#include <gtest/gtest.h>

namespace {

// Builds a stream with metadata: `audio` cut every `metaint` bytes, the i-th block carrying
// metas[i] ("" for an empty block).
std::string interleave(const std::string& audio, std::size_t metaint, const std::vector<std::string>& metas)
{
    std::string out;
    std::size_t block = 0;
    for (std::size_t at = 0; at < audio.size(); at += metaint) {
        out += audio.substr(at, metaint);
        // The comparison is strict, so a full last run still gets its metadata block: 200 bytes at
        // a metaint of 100 give two blocks. With 250 bytes the last 50 end the stream without one.
        if (at + metaint > audio.size())
            break;
        // Once `metas` is used up, the remaining blocks are empty.
        std::string meta = block < metas.size() ? metas[block] : "";
        ++block;
        // The length byte counts units of 16 bytes, rounded up. "StreamTitle='A - B';" has 20
        // bytes, so n is 2 and the text is padded with zeros to 32. An empty text gives n = 0, a
        // lone zero byte. One byte can hold at most 255, so a text may have up to 4080 bytes.
        std::size_t n = (meta.size() + 15) / 16;
        out += char(n);
        meta.resize(n * 16, '\0');
        out += meta;
    }
    return out;
}

struct Split {
    std::string audio;
    std::vector<std::string> metas;
};

// Feeds the data in pieces of `chunk` bytes, with the last one shorter if need be. The results
// gather in one Split, so a block spread over several pushes must still come out as one text.
// `chunk` must not be 0, or the loop would never advance.
Split run(IcyDemuxer demuxer, const std::string& data, std::size_t chunk)
{
    Split s;
    for (std::size_t at = 0; at < data.size(); at += chunk)
        demuxer.push(std::string_view(data).substr(at, chunk), s.audio, s.metas);
    return s;
}

std::string audioBytes(std::size_t n)
{
    std::string a(n, '\0');
    // As 7 is odd, the pattern runs through all 256 byte values before it repeats, so a lost,
    // doubled or misplaced byte shows up in the comparison.
    for (std::size_t i = 0; i < n; ++i)
        a[i] = char(i * 7 + 3);
    return a;
}

}  // namespace

TEST(IcyDemuxer, SplitsAudioAndMetaWhereverTheDataIsCut)
{
    const std::string audio = audioBytes(1000);
    // 1000 audio bytes at a metaint of 100 make ten blocks: these four, then six empty ones. The
    // last text here fills the largest block possible, 255 * 16 bytes.
    const std::vector<std::string> metas = {"StreamTitle='A - B';", "", "StreamTitle='Ä - Ü';StreamUrl='';",
                                            std::string(255 * 16, 'x')};
    const std::string stream = interleave(audio, 100, metas);
    // Size 1 splits every block, 7 drifts across the boundaries, 100 equals one audio run, 101 is
    // a run plus its length byte, and the last size hands over everything at once.
    for (std::size_t chunk : {std::size_t(1), std::size_t(7), std::size_t(100), std::size_t(101), stream.size()}) {
        Split s = run(IcyDemuxer(100), stream, chunk);
        EXPECT_EQ(s.audio, audio) << "chunk " << chunk;
        // The empty block means "no change" and gives no text.
        std::vector<std::string> expected = {metas[0], metas[2], metas[3]};
        EXPECT_EQ(s.metas, expected) << "chunk " << chunk;
    }
}

TEST(IcyDemuxer, MetaintZeroPassesEverythingAsAudio)
{
    // The data opens with what could pass for a length byte and a title, yet without a metaint it
    // must stay audio.
    const std::string data = "\x05StreamTitle='x';" + audioBytes(500);
    Split s = run(IcyDemuxer(0), data, 13);
    EXPECT_EQ(s.audio, data);
    EXPECT_TRUE(s.metas.empty());
}

TEST(IcyDemuxer, HugeMetaintNeverCutsTheAudio)
{
    const std::string data = audioBytes(100000);
    // The parsed interval lies far beyond the 100000 bytes pushed, so no metadata block is ever
    // due.
    Split s = run(IcyDemuxer(IcyDemuxer::parseMetaint("99999999999999")), data, 4096);
    EXPECT_EQ(s.audio, data);
    EXPECT_TRUE(s.metas.empty());
}

TEST(IcyDemuxer, BlockCutOffByTheEndOfTheStreamGivesNoText)
{
    std::string stream = interleave(audioBytes(200), 100, {"StreamTitle='first';"});
    stream += audioBytes(100);
    stream += char(10);                 // announces 160 bytes of metadata ...
    stream += "StreamTitle='cut";       // ... of which only a few arrive
    Split s = run(IcyDemuxer(100), stream, 9);
    EXPECT_EQ(s.metas, std::vector<std::string>{"StreamTitle='first';"});
    // The 200 bytes from interleave and the 100 after them all come through; the unfinished block
    // takes nothing from the audio.
    EXPECT_EQ(s.audio.size(), 300u);
}

TEST(IcyDemuxer, ParsesMetaintValues)
{
    // Surrounding white space is accepted, but trailing letters void the whole value: "12x" gives
    // 0, not 12. A number too large for 64 bits gives 2^40 and doesn't wrap around.
    struct Case {
        const char* text;
        std::uint64_t value;
    } cases[] = {{"8192", 8192}, {" 16000 \r\n", 16000}, {"0", 0}, {"", 0}, {"abc", 0}, {"-1", 0},
                 {"12x", 0},     {"99999999999999999999999", std::uint64_t{1} << 40}};
    for (const auto& c : cases)
        EXPECT_EQ(IcyDemuxer::parseMetaint(c.text), c.value) << '"' << c.text << '"';
}

TEST(HeadParser, ReadsAnIcyHeadAtTheStartOfTheBody)
{
    // `status` and `metaint` are compared for unfinished and invalid heads too, since the parser
    // keeps what it has read so far. `rest` counts only for Done.
    struct Case {
        std::string data;
        HeadParser::Result result;
        int status;
        std::string metaint;
        std::string rest;
    } cases[] = {
        {"ICY 200 OK\r\nicy-name: X\r\nIcy-MetaInt: 8192\r\n\r\nBODY", HeadParser::Result::Done, 200, "8192", "BODY"},
        {"ICY 200 OK\nicy-metaint:16000\n\n\xff\xfb", HeadParser::Result::Done, 200, "16000", "\xff\xfb"},
        {"ICY 404 Resource Not Found\r\n\r\n", HeadParser::Result::Done, 404, "", ""},
        {"ICY 200 OK\r\nicy-metaint: 8192\r\n", HeadParser::Result::NeedMore, 200, "8192", ""},
        {"GARBAGE\r\n\r\n", HeadParser::Result::Invalid, 0, "", ""},
        {"\r\n\r\n", HeadParser::Result::Invalid, 0, "", ""},
        {"ICY 200 OK\r\n" + std::string(20000, 'a'), HeadParser::Result::Invalid, 200, "", ""},
    };
    for (const auto& c : cases) {
        HeadParser parser;
        std::size_t used = 0;
        EXPECT_EQ(parser.push(c.data, used), c.result) << c.data.substr(0, 40);
        EXPECT_EQ(parser.head().status, c.status) << c.data.substr(0, 40);
        EXPECT_EQ(parser.head().field("icy-metaint"), c.metaint);
        if (c.result == HeadParser::Result::Done) {
            // `used` ends just behind the blank line, so what follows is the body's first bytes,
            // which arrived together with the head.
            EXPECT_EQ(c.data.substr(used), c.rest);
        }
    }
}

TEST(HeadParser, RecognisesTheStartOfAHead)
{
    EXPECT_TRUE(HeadParser::looksLikeHead("ICY 2"));
    EXPECT_TRUE(HeadParser::looksLikeHead("HTTP/"));
    // A beginning of the prefix is enough, as the first piece of data may be shorter than the
    // prefix. Empty data, however, doesn't count as a head.
    EXPECT_TRUE(HeadParser::looksLikeHead("IC"));
    EXPECT_FALSE(HeadParser::looksLikeHead("\xff\xfb\x90\x00"));
    EXPECT_FALSE(HeadParser::looksLikeHead("ID3\x03"));
    EXPECT_FALSE(HeadParser::looksLikeHead(""));
}
