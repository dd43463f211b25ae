// Network streams from a real Icecast server on 127.0.0.1 (tests/services.sh).
#include "engine_test_util.h"
#include "icecast_engine_test.h"
#include "icecast_source.h"
#include "url_test_util.h"
#include "wait.h"

#include <chrono>
#include <gtest/gtest.h>

using testsupport::IcecastSource;

namespace {

using Icecast = IcecastEngineTest<>;

}  // namespace

TEST_F(Icecast, StreamPlaysAndFollowsTitleChanges)
{
    IcecastSource source(fixture("steps.mp3"));
    ASSERT_TRUE(source.start()) << source.error();
    // One title is set before the engine connects, so the title awaited further down has to arrive
    // as a change in the running stream.
    ASSERT_TRUE(source.setTitle("Erster - Titel")) << source.error();
    std::uint32_t h = BASS_StreamCreateURL(source.url().c_str(), 0, BASS_STREAM_STATUS, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    MetaRecorder meta;
    ASSERT_NE(BASS_ChannelSetSync(h, BASS_SYNC_META, 0, MetaRecorder::sync, &meta), 0u);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
    // The low word is the left channel's level on a scale to 32768. It is polled because sound
    // starts only once enough of the stream has arrived.
    EXPECT_TRUE(waitUntil([&] { return (BASS_ChannelGetLevel(h) & 0xFFFF) > 20000; }, 3000));

    ASSERT_TRUE(source.setTitle("Zweiter - Tïtel & Co")) << source.error();
    EXPECT_TRUE(waitUntil([&] { return meta.received("StreamTitle='Zweiter - Tïtel & Co';"); }, 5000))
        << "received: " << ::testing::PrintToString(meta.texts());
    // The tags must agree with what the callback was given: the new title replaces the first one.
    const char* tags = BASS_ChannelGetTags(h, BASS_TAG_META);
    ASSERT_NE(tags, nullptr);
    EXPECT_STREQ(tags, "StreamTitle='Zweiter - Tïtel & Co';");
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
}

TEST_F(Icecast, StoppingTheSourceStopsTheChannel)
{
    IcecastSource source(fixture("steps.mp3"));
    ASSERT_TRUE(source.start()) << source.error();
    std::uint32_t h = BASS_StreamCreateURL(source.url().c_str(), 0, BASS_STREAM_STATUS, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    // Lets the channel play for half a second, so that the end seen below comes from a running
    // stream and not from one that never started.
    runEventsFor(500);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
    source.stop();
    // What is buffered (Icecast's burst, a few seconds) still plays; then the channel ends.
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(h) != BASS_ACTIVE_PLAYING; }, 10000));
}

TEST_F(Icecast, MissingMountGivesNoHandleWithinTheTimeOut)
{
    auto started = std::chrono::steady_clock::now();
    // The process id keeps the name from matching a mount that another test run may have on the
    // same server.
    std::string url = IcecastSource::baseUrl() + "/no-such-mount-" + std::to_string(::getpid()) + ".mp3";
    EXPECT_EQ(BASS_StreamCreateURL(url.c_str(), 0, BASS_STREAM_STATUS, nullptr, nullptr), 0u);
    // The create call blocks until the server answers, so the measured time also covers connecting
    // and reading the refusal.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 5.0);
}
