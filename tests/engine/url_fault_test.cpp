// Network streams against a misbehaving server of our own (fault_server.h).
#include "engine_test_util.h"
#include "fault_server.h"
#include "url_test_util.h"
#include "wait.h"

#include <chrono>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Runs BASS_StreamCreateURL against a local server whose script decides which bytes go over the
// connection and how long it stays open. One group of cases expects no handle and a particular
// error code; the others expect a handle and follow it through playing, stalling, stopping or
// freeing. The fixture opens the output before a test and frees it afterwards. Where a script
// captures the audio by reference, the audio is declared before the server, so that it outlives
// the thread of control that sends it.
const std::string kIcyOk = "ICY 200 OK\r\nicy-name: Test\r\ncontent-type: audio/mpeg\r\n";
// Both heads stop after a field's line end, without the blank line that closes a head. A test can
// so add icy-metaint first, and must send the closing "\r\n" itself.
const std::string kHttpOk = "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n";

// With bytes at 0 the whole rest of the song is returned. A size is an upper bound, since substr
// cuts at the end of the data. The fixture runs at 16000 bytes a second, so 32000 bytes give 2 s.
std::string audio(std::size_t bytes = 0)
{
    std::string a = readFile(fixture("steps.mp3"));
    // Start in the middle of a frame, as a listener joining a running station does.
    a = a.substr(1000);
    return bytes ? a.substr(0, bytes) : a;
}

// The steady clock keeps the measured time right when the system's clock is set during a test.
double secondsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

class UrlFaults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << "no sound server: run tests/services.sh"; }
    void TearDown() override { BASS_Free(); }
};

struct RejectCase {
    const char* name;
    FaultServer::Script script;
    int code;  // BASS_ErrorGetCode after the failed call
};

}  // namespace

TEST_F(UrlFaults, AnswersWithoutAudioGiveNoHandleWithinTheTimeOutAndTheirCause)
{
    const std::string hls = "HTTP/1.0 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\n\r\n"
                            "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nseg1.ts\n";
    // Where a script waits, it holds the connection open for 30 s, far beyond the 8 s allowed
    // below, so the call has to return by its own time-out or limit. The MP4 case passes the
    // length 4 for its first bytes, because as a plain C string they would end at the first zero.
    const RejectCase cases[] = {
        {"404", [](auto& c) { c.send("HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>no</html>"); }, BASS_ERROR_HTTP + 404},
        {"ICY 404", [](auto& c) { c.send("ICY 404 Resource Not Found\r\n\r\n"); }, BASS_ERROR_HTTP + 404},
        {"503", [](auto& c) { c.send("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n"); }, BASS_ERROR_HTTP + 503},
        {"HTML page", [](auto& c) { c.send("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>" + std::string(20000, 'x') + "</body></html>"); }, BASS_ERROR_FILEFORM},
        {"HLS playlist", [&](auto& c) { c.send(hls); }, BASS_ERROR_HLS},
        {"MP4", [](auto& c) { c.send("HTTP/1.0 200 OK\r\nContent-Type: audio/mp4\r\n\r\n" + std::string("\0\0\0\x18", 4) + "ftypisom" + std::string(70000, 'm')); }, BASS_ERROR_CONTAINER},
        {"not the AAC its type names", [](auto& c) { c.send("HTTP/1.0 200 OK\r\nContent-Type: audio/aac\r\n\r\n" + std::string(70000, 'a')); }, BASS_ERROR_FILEFORM},
        {"text without a head", [](auto& c) { c.send(std::string(5000, 'a') + "\n"); }, BASS_ERROR_FILEFORM},
        {"closed at once", [](auto&) {}, BASS_ERROR_ENDED},
        {"never answers", [](auto& c) { c.waitForStop(30000); }, BASS_ERROR_TIMEOUT},
        {"head only, then silence", [](auto& c) { c.send(kIcyOk + "\r\n"); c.waitForStop(30000); }, BASS_ERROR_TIMEOUT},
        {"redirect loop", [](auto& c) { c.send("HTTP/1.0 302 Found\r\nLocation: /again.mp3\r\n\r\n"); }, BASS_ERROR_REDIRECT},
        {"unbounded ICY head", [](auto& c) { c.send("ICY 200 OK\r\n" + std::string(100000, 'h')); c.waitForStop(30000); }, BASS_ERROR_FILEFORM},
    };
    // A fresh server for each case keeps connections apart. The script answers any path alike, so
    // in the redirect loop /again.mp3 leads to the same redirect again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaultServer server(c.script);
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(BASS_StreamCreateURL(server.url().c_str(), 0, BASS_STREAM_STATUS, nullptr, nullptr), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), c.code);
        EXPECT_LT(secondsSince(started), 8.0);
    }
    // The optional tells a null pointer from an empty address; both must give BASS_ERROR_URL.
    // These cases fail before any server of ours is involved.
    const std::pair<std::optional<std::string>, int> addresses[] = {
        {"http://127.0.0.1:9/nothing-listens-here", BASS_ERROR_CONNECT},
        // A label longer than 63 characters: the resolver refuses it without asking a server.
        {"http://" + std::string(70, 'n') + ".invalid/x.mp3", BASS_ERROR_NONAME},
        {"ftp://127.0.0.1/x.mp3", BASS_ERROR_URL},
        {"", BASS_ERROR_URL},
        {std::nullopt, BASS_ERROR_URL},
    };
    for (const auto& [address, code] : addresses) {
        SCOPED_TRACE(address.value_or("nullptr"));
        EXPECT_EQ(BASS_StreamCreateURL(address ? address->c_str() : nullptr, 0, BASS_STREAM_STATUS, nullptr, nullptr), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), code);
    }
}

TEST_F(UrlFaults, OldIcyServerWithMetadataPlaysAndReportsTitles)
{
    const std::string a = audio();
    FaultServer server([&](FaultServer::Connection& c) {
        // 24000 is three intervals of 8000, so the second send begins where a new interval does.
        // With another length its metadata would not lie where the client counts it.
        c.send(kIcyOk + "icy-metaint: 8000\r\n\r\n" + withIcyMeta(a.substr(0, 24000), 8000, {"StreamTitle='Eins';StreamUrl='';"}));
        // The pause lets the test read the first title and set its sync before the second title is
        // sent. A true result means the server is being stopped, so nothing more is sent.
        if (c.waitForStop(1500))
            return;
        c.send(withIcyMeta(a.substr(24000, 56000), 8000, {"StreamTitle='Zwei – Ü';"}));
        c.waitForStop(30000);
    });
    std::uint32_t h = BASS_StreamCreateURL(server.url().c_str(), 0, BASS_STREAM_STATUS, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    EXPECT_NE(server.lastRequest().find("Icy-MetaData: 1"), std::string::npos);
    // The first title has to be readable before the channel plays, from the data fetched while the
    // stream was created.
    ASSERT_NE(BASS_ChannelGetTags(h, BASS_TAG_META), nullptr);
    EXPECT_STREQ(BASS_ChannelGetTags(h, BASS_TAG_META), "StreamTitle='Eins';StreamUrl='';");
    MetaRecorder meta;
    ASSERT_NE(BASS_ChannelSetSync(h, BASS_SYNC_META, 0, MetaRecorder::sync, &meta), 0u);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(waitUntil([&] { return meta.received("StreamTitle='Zwei – Ü';"); }, 5000));
    EXPECT_STREQ(BASS_ChannelGetTags(h, BASS_TAG_META), "StreamTitle='Zwei – Ü';");
    EXPECT_TRUE(meta.allFrom(h, std::this_thread::get_id())) << "syncs come from the stream's thread";
    // The upper 16 bits hold the right channel's level, with 32768 as full scale: 0.8 gives about
    // 26214, well over 20000.
    EXPECT_TRUE(waitUntil([&] { return (BASS_ChannelGetLevel(h) >> 16) > 20000; }, 2000)) << "steps.mp3 plays at 0.8";
}

struct PlayCase {
    const char* name;
    std::string answer;
};

TEST_F(UrlFaults, OddButPlayableStreamsPlayAndEndWhenTheServerCloses)
{
    const std::string a = audio(32000);  // 2 s
    // In the cut case the audio is 32000 bytes, a multiple of 4000, so the filler is a whole
    // interval of 4000 zeros. The length byte 200 then announces 200 * 16 = 3200 bytes of
    // metadata, of which 16 arrive before the close.
    const PlayCase cases[] = {
        {"HTTP without metadata", kHttpOk + "\r\n" + a},
        {"metaint 0", kIcyOk + "icy-metaint: 0\r\n\r\n" + a},
        {"huge metaint", kHttpOk + "icy-metaint: 999999999999\r\n\r\n" + a},
        {"LF line ends", "ICY 200 OK\nicy-metaint: 4000\n\n" + withIcyMeta(a, 4000, {"StreamTitle='lf';"})},
        {"metadata cut by the close", kIcyOk + "icy-metaint: 4000\r\n\r\n" + withIcyMeta(a, 4000, {"StreamTitle='a';"}) +
                                          std::string(4000 - a.size() % 4000, '\0') + char(200) + "StreamTitle='cut"},
        {"junk before the audio", kHttpOk + "\r\n" + std::string(3000, '\x55') + a},
        {"garbage after the audio", kHttpOk + "\r\n" + a + readFile(fixture("noise.mp3"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The script returns right after sending, which closes the connection; the end of the
        // stream below depends on that.
        FaultServer server([&](FaultServer::Connection& conn) { conn.send(c.answer); });
        std::uint32_t h = BASS_StreamCreateURL(server.url().c_str(), 0, BASS_STREAM_STATUS, nullptr, nullptr);
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(BASS_ChannelPlay(h, false));
        EXPECT_TRUE(waitUntil([&] { return BASS_ChannelGetLevel(h) != 0; }, 4000));
        EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 8000));
        // The position is still read after the channel has stopped, so the handle must outlive the
        // end of the stream. 1.4 of 2 s leaves room for the frame cut at the start.
        EXPECT_GT(positionSeconds(h), 1.4) << "played most of the audio";
        EXPECT_TRUE(BASS_StreamFree(h));
    }
}

TEST_F(UrlFaults, RedirectIsFollowed)
{
    const std::string a = audio(40000);
    FaultServer server([&](FaultServer::Connection& c) {
        if (c.request().find("GET /old") == 0)
            c.send("HTTP/1.1 302 Found\r\nLocation: /new.mp3\r\nContent-Length: 0\r\n\r\n");
        else
            c.send(kHttpOk + "\r\n" + a);
    });
    std::uint32_t h = BASS_StreamCreateURL(server.url("/old").c_str(), 0, BASS_STREAM_STATUS, nullptr, nullptr);
    EXPECT_NE(h, 0u);
    // One connection for /old and one for /new.mp3: the redirect is followed by a new request, and
    // no third one is made.
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(UrlFaults, StalledServerStallsTheChannelThenEndsIt)
{
    const std::string a = audio(24000);  // 1.5 s, then nothing on an open connection
    FaultServer server([&](FaultServer::Connection& c) {
        c.send(kIcyOk + "\r\n" + a);
        // Keeping the connection open is what makes the channel stall; a close would end the
        // stream instead.
        c.waitForStop(30000);
    });
    std::uint32_t h = BASS_StreamCreateURL(server.url().c_str(), 0, BASS_STREAM_STATUS, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STALLED; }, 4000));
    // What was played before the buffer ran dry fades from the meter as it is heard.
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelGetLevel(h) == 0; }, 1000));
    // The read time-out ends the connection; the channel is then stopped.
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 8000));
}

TEST_F(UrlFaults, FreeWhileConnectedEndsTheStreamAtOnce)
{
    const std::string a = audio();
    FaultServer server([&](FaultServer::Connection& c) {
        c.send(kHttpOk + "\r\n" + a);  // more than the buffer holds: the stream's thread waits
        c.waitForStop(30000);
    });
    std::uint32_t h = BASS_StreamCreateURL(server.url().c_str(), 0, BASS_STREAM_STATUS, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(BASS_StreamFree(h));
    // Freeing must not wait for the server, which would hold the connection for 30 s, nor for the
    // audio still buffered.
    EXPECT_LT(secondsSince(started), 1.0);
    // A freed handle reads as stopped.
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
}
