// Telling a stream's format from its first bytes, and titles from Ogg comments.
#include "engine_test_util.h"
#include "fault_server.h"
#include "ogg_stream_decoder.h"
#include "stream_format.h"

#include <gtest/gtest.h>

namespace {

// Runs guessStreamFormat over fixture files and byte strings made here, then formatOfContentType
// over header values and OggStreamDecoder::titleFromComments over comment blocks built by hand.
// The format test is a table: each GuessCase holds the three arguments of one guess and the format
// that must come back. The comment blocks come from le32 and comments, and are then cut or given
// false lengths to see them refused.
std::string fixtureBytes(const char* name) { return readFile(fixture(name)); }

// Each packet is 188 bytes: the sync byte 0x47, then 187 filler bytes holding the packet's index.
// With 6 packets the filler is 0 to 5, so 0x47 stands at 0, 188, 376 and so on and nowhere else.
// From 72 packets on, the filler of one packet would itself be 0x47.
std::string tsPackets(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += '\x47' + std::string(187, char(i));
    return out;
}

struct GuessCase {
    const char* name;
    std::string bytes;
    const char* contentType;
    // False means more bytes may follow, so Undecided is an allowed answer; with true the guess
    // has to settle on the bytes and the content type it has.
    bool complete;
    StreamFormat format;
    bool atHeader = false;  // the audio is found at a frame header
};

}  // namespace

TEST(StreamFormat, FirstBytesDecideAndTheContentTypeOnlyWhenTheyCannot)
{
    const std::string mp3 = fixtureBytes("steps.mp3").substr(1000, 20000);  // from inside a frame
    const std::string aac = fixtureBytes("tone48k.aac").substr(100);
    const std::string noise = fixtureBytes("noise.mp3");
    // The noise rows share the same bytes, so only the type and the complete flag move the answer:
    // Undecided while more may come, then Unsupported for AAC and Ogg, but Mp3 for audio/mpeg.
    // Text without a type also ends as Mp3. The row with one header starts at the first 0xFF and
    // keeps 100 bytes, too little to decide on.
    const GuessCase cases[] = {
        {"MP3 from inside a frame", mp3, "audio/mpeg", false, StreamFormat::Mp3, true},
        {"AAC from inside a frame", aac, "audio/aac", false, StreamFormat::Adts, true},
        {"AAC sent as audio/mpeg", aac, "audio/mpeg", false, StreamFormat::Adts, true},
        {"MP3 sent as audio/aac", mp3, "audio/aac", false, StreamFormat::Mp3, true},
        {"Ogg without a type", fixtureBytes("titles.opus"), "", false, StreamFormat::Ogg},
        {"junk before MP3", std::string(3000, '\x55') + mp3, "audio/mpeg", false, StreamFormat::Mp3, true},
        {"one MP3 header so far", mp3.substr(mp3.find('\xFF'), 100), "audio/mpeg", false, StreamFormat::Undecided},
        {"ID3 tag first", "ID3\x03" + std::string(100, '\0'), "", false, StreamFormat::Mp3},
        {"transport stream", tsPackets(6), "video/mp2t", false, StreamFormat::Unsupported},
        {"HLS playlist", "#EXTM3U\n#EXT-X-VERSION:3\nchunk1.ts\n", "application/vnd.apple.mpegurl", true, StreamFormat::Unsupported},
        {"noise, more may come", noise, "audio/aac", false, StreamFormat::Undecided},
        {"noise sent as AAC", noise, "audio/aac", true, StreamFormat::Unsupported},
        {"noise sent as Ogg", noise, "application/ogg", true, StreamFormat::Unsupported},
        {"noise sent as MP3: libmpg123 judges", noise, "audio/mpeg", true, StreamFormat::Mp3},
        {"text without a type", std::string(5000, 'a'), "", true, StreamFormat::Mp3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FormatGuess guess = guessStreamFormat(c.bytes, c.contentType, c.complete);
        EXPECT_EQ(int(guess.format), int(c.format));
        if (c.atHeader) {
            // MP3 and ADTS frame headers both begin with 0xFF. Without the cast a signed char
            // would read as -1 and never equal it.
            EXPECT_EQ(static_cast<unsigned char>(c.bytes[guess.offset]), 0xFF);
        }
    }
    // The audio starts after the junk, at the frame found without it.
    EXPECT_EQ(guessStreamFormat(std::string(3000, '\x55') + mp3, "", false).offset, 3000 + guessStreamFormat(mp3, "", false).offset);
}

TEST(StreamFormat, ContentTypesNameTheirFormats)
{
    EXPECT_EQ(formatOfContentType("audio/aacp"), StreamFormat::Adts);
    // Letter case and anything from the semicolon on must not matter.
    EXPECT_EQ(formatOfContentType("Audio/AAC; charset=x"), StreamFormat::Adts);
    EXPECT_EQ(formatOfContentType("application/ogg"), StreamFormat::Ogg);
    EXPECT_EQ(formatOfContentType("audio/opus"), StreamFormat::Ogg);
    EXPECT_EQ(formatOfContentType("audio/mpeg"), StreamFormat::Mp3);
    EXPECT_EQ(formatOfContentType("text/html"), StreamFormat::Undecided);
}

namespace {
// Lowest byte first: 1000 becomes E8 03 00 00. The braces make a string of exactly four chars, so
// zero bytes are kept.
std::string le32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// Lays out a comment block: vendor length, vendor, number of entries, then each entry behind its
// own length. The 6 is the length of "vendor" and must change with it.
std::string comments(const std::vector<std::string>& entries)
{
    std::string out = le32(6) + "vendor" + le32(std::uint32_t(entries.size()));
    for (const auto& e : entries)
        out += le32(std::uint32_t(e.size())) + e;
    return out;
}
}  // namespace

TEST(OggComments, ArtistAndTitleMakeTheStreamTitle)
{
    using D = OggStreamDecoder;
    EXPECT_EQ(D::titleFromComments(comments({"TITLE=Eins", "ALBUM=x", "ARTIST=Erste"})), "StreamTitle='Erste - Eins';");
    EXPECT_EQ(D::titleFromComments(comments({"title=Nur Titel"})), "StreamTitle='Nur Titel';");
    EXPECT_EQ(D::titleFromComments(comments({"Artist=Nur Künstler"})), "StreamTitle='Nur Künstler';");
    // A name has to match whole, so TITLEX is no title. A well-formed block without artist and
    // title gives an empty StreamTitle, not nullopt.
    EXPECT_EQ(D::titleFromComments(comments({"TITLEX=a", "ENCODER=b"})), "StreamTitle='';");
    // The first of two equal names wins.
    EXPECT_EQ(D::titleFromComments(comments({"ARTIST=A", "ARTIST=B", "TITLE=T"})), "StreamTitle='A - T';");
    std::string cut = comments({"TITLE=Eins"});
    // The entry still claims 10 bytes but only 8 are left.
    EXPECT_EQ(D::titleFromComments(cut.substr(0, cut.size() - 2)), std::nullopt);
    EXPECT_EQ(D::titleFromComments(le32(1000) + "v"), std::nullopt);
    // An empty vendor, then a count of 4294967295 with no entry behind it: the count alone must
    // not be believed.
    EXPECT_EQ(D::titleFromComments(le32(0) + le32(0xFFFFFFFF)), std::nullopt);
}
