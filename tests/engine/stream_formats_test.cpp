// Stations in AAC, Ogg Vorbis and Ogg Opus from the real Icecast server on 127.0.0.1: they
// sound at the source's pitch, show their title and follow its changes; FFmpeg is loaded only
// for them.
#include "engine_test_util.h"
#include "fault_server.h"
#include "icecast_engine_test.h"
#include "icecast_source.h"
#include "sink_capture.h"
#include "url_test_util.h"
#include "wait.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using testsupport::IcecastSource;
using testsupport::SinkCapture;
using testsupport::SourceFormat;

namespace {

bool avcodecMapped()
{
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find("libavcodec") != std::string::npos;
}

struct StationCase {
    const char* name;
    const char* file;
    SourceFormat format;
    bool titleBySource;      // set through Icecast's admin; else the chained links' comments
    const char* firstTitle;  // as meta text
    const char* secondTitle;
};

void PrintTo(const StationCase& c, std::ostream* os) { *os << c.name; }

// Ogg files are sent as they stand, at their own pace: two 4 s links each.
double bytesPerSecond(const char* file) { return double(fileSize(fixture(file))) / 8.0; }

using StationFormats = IcecastEngineTest<::testing::TestWithParam<StationCase>>;

}  // namespace

TEST_P(StationFormats, SoundsAtThePitchOfTheSourceAndFollowsTheTitle)
{
    const StationCase& c = GetParam();
    IcecastSource source(fixture(c.file), {}, c.format);
    ASSERT_TRUE(source.start()) << source.error();
    if (c.titleBySource) {
        ASSERT_TRUE(source.setTitle("Erste - Eins")) << source.error();
    }
    SinkCapture capture;
    ASSERT_TRUE(capture.start());

    std::uint32_t h = BASS_StreamCreateURL(source.url().c_str(), 0, BASS_STREAM_STATUS, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    MetaRecorder meta;
    ASSERT_NE(BASS_ChannelSetSync(h, BASS_SYNC_META, 0, MetaRecorder::sync, &meta), 0u);
    // The first title comes with the first metadata block, which a source that has only just
    // started may not have reached when the stream is buffered.
    const char* tags = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tags = BASS_ChannelGetTags(h, BASS_TAG_META)) != nullptr; }, 5000));
    // A chained stream may be joined in either link; the title changes to the other one.
    const std::string shown = tags;
    ASSERT_TRUE(shown == c.firstTitle || (!c.titleBySource && shown == c.secondTitle)) << shown;
    const std::string next = shown == c.firstTitle ? c.secondTitle : c.firstTitle;
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    EXPECT_TRUE(waitUntil([&] { return (BASS_ChannelGetLevel(h) & 0xFFFF) > 8000; }, 3000)) << "the level meter moves";

    if (c.titleBySource) {
        ASSERT_TRUE(source.setTitle("Zweite - Zwei")) << source.error();
    }
    EXPECT_TRUE(waitUntil([&] { return meta.received(next); }, 12000)) << "received: " << ::testing::PrintToString(meta.texts());
    EXPECT_STREQ(BASS_ChannelGetTags(h, BASS_TAG_META), next.c_str());
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);

    // A second of sound heard whole, not the start of playing.
    ASSERT_TRUE(waitUntil([&] {
        const auto c = capture.snapshot();
        return c.firstSound() >= 0 && c.seconds() - c.firstSound() > 1.3;
    }, 5000));
    const auto heard = capture.snapshot().tail(1.0);
    EXPECT_FALSE(heard.isSilent());
    EXPECT_NEAR(heard.frequency(0), 440, 440 * 0.03);
    EXPECT_NEAR(heard.frequency(1), 440, 440 * 0.03);
    EXPECT_GT(heard.rms(), 0.5 * 32768 / std::sqrt(2.0) * 0.7) << "played at the source's level";
}

INSTANTIATE_TEST_SUITE_P(
    Icecast, StationFormats,
    ::testing::Values(
        StationCase{"AacLc48k", "tone48k.aac", SourceFormat::encoded({"-c", "copy"}, "adts", "audio/aac", ".aac"), true,
                    "StreamTitle='Erste - Eins';", "StreamTitle='Zweite - Zwei';"},
        StationCase{"OggVorbis", "titles_vorbis.ogg", SourceFormat::raw("application/ogg", ".ogg", bytesPerSecond("titles_vorbis.ogg")),
                    false, "StreamTitle='Erste - Eins';", "StreamTitle='Zweite - Zwei';"},
        StationCase{"OggOpus", "titles.opus", SourceFormat::raw("audio/ogg", ".opus", bytesPerSecond("titles.opus")), false,
                    "StreamTitle='Erste - Eins';", "StreamTitle='Zweite - Zwei';"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreamDecoderLoading, Mp3StationsNeverMapFfmpegOtherFormatsDo)
{
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << "no sound server: run tests/services.sh";
    EngineReset reset;
    auto serve = [](const std::string& type, const std::string& bytes) {
        return [type, bytes](FaultServer::Connection& c) {
            c.send("HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\n\r\n" + bytes);
        };
    };
    FaultServer mp3(serve("audio/mpeg", readFile(fixture("steps.mp3")).substr(0, 64000)));
    std::uint32_t h = BASS_StreamCreateURL(mp3.url().c_str(), 0, BASS_STREAM_STATUS, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelGetLevel(h) != 0; }, 3000));
    EXPECT_FALSE(avcodecMapped());
    BASS_StreamFree(h);

    FaultServer aac(serve("audio/aac", readFile(fixture("tone48k.aac"))));
    h = BASS_StreamCreateURL(aac.url().c_str(), 0, BASS_STREAM_STATUS, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(avcodecMapped());
}
