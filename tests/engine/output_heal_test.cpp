// The output heals itself: the sound server killed and started again, or not there at the
// start. Each test runs a sound server of its own, as it kills it.
#include "connection_news.h"
#include "engine_test_util.h"
#include "private_pulse.h"
#include "sink_capture.h"
#include "wait.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using testsupport::Capture;
using testsupport::PrivatePulse;
using testsupport::PulseServerOfProcess;
using testsupport::SinkCapture;

namespace {

using Clock = std::chrono::steady_clock;


// Seconds into sweep.mp3 that a stretch of its sound was taken from: it rises 100 Hz a second from 200 Hz.
double sweepSeconds(const Capture& c) { return (c.frequency() - 200.0) / 100.0; }

// Waits for sound in a capture; returns seconds from `since` to its first sound, -1 for none.
double heardAfter(SinkCapture& capture, Clock::time_point captureStart, Clock::time_point since, int timeoutMs)
{
    if (!waitUntil([&] { return capture.snapshot().firstSound() >= 0 && capture.snapshot().seconds() > capture.snapshot().firstSound() + 0.3; }, timeoutMs))
        return -1;
    const double first = capture.snapshot().firstSound();
    return first + std::chrono::duration<double>(captureStart - since).count();
}

class OutputHeal : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pulse.start()) << "pulseaudio did not start"; }

    PrivatePulse pulse;
    PulseServerOfProcess use{pulse};
    EngineReset reset;
    ConnectionNews news;
};

}  // namespace

TEST_F(OutputHeal, ASongGoesOnWhereTheServerWasCut)
{
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    const std::uint32_t song = BASS_StreamCreateFile(false, fixture("sweep.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_TRUE(BASS_ChannelPlay(song, false));
    ASSERT_TRUE(waitUntil([&] { return positionSeconds(song) > 3.0; }, 6000));

    pulse.kill();
    const double cutAt = positionSeconds(song);
    ASSERT_TRUE(waitUntil([&] { return news.last(false); }, 1000)) << "the loss was not told";
    EXPECT_FALSE(BASS_OutputConnected());
    // The song holds where it was cut; nothing makes it go on meanwhile.
    runEventsFor(700);
    EXPECT_EQ(BASS_ChannelIsActive(song), BASS_ACTIVE_PLAYING);
    EXPECT_NEAR(positionSeconds(song), cutAt, 0.3);

    ASSERT_TRUE(pulse.start());
    const auto back = Clock::now();
    SinkCapture capture;
    const auto captureStart = Clock::now();
    ASSERT_TRUE(capture.start());
    const double heard = heardAfter(capture, captureStart, back, 8000);
    ASSERT_GE(heard, 0) << "no sound after the server came back";
    EXPECT_LT(heard, 5.0);
    EXPECT_TRUE(news.last(true));
    EXPECT_TRUE(BASS_OutputConnected());
    const Capture c = capture.stop();
    const double first = c.firstSound();
    EXPECT_NEAR(sweepSeconds(c.slice(first + 0.05, first + 0.25)) - 0.15, cutAt, 0.5);
}

TEST_F(OutputHeal, AStartWithoutServerPlaysOnceOneComes)
{
    pulse.kill();  // its socket file stays behind, as after a crash
    const auto started = Clock::now();
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 2.0);
    EXPECT_EQ(BASS_GetVolume(), BASS_VOLUME_UNKNOWN);
    EXPECT_TRUE(BASS_SetVolume(80));  // kept for the output to come
    const std::uint32_t song = BASS_StreamCreateFile(false, fixture("sweep.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_TRUE(BASS_ChannelPlay(song, false));
    runEventsFor(500);
    EXPECT_NEAR(positionSeconds(song), 0.0, 0.01);

    ASSERT_TRUE(pulse.start());
    const auto back = Clock::now();
    SinkCapture capture;
    const auto captureStart = Clock::now();
    ASSERT_TRUE(capture.start());
    const double heard = heardAfter(capture, captureStart, back, 8000);
    ASSERT_GE(heard, 0) << "no sound after the server came";
    EXPECT_LT(heard, 5.0);
    EXPECT_EQ(news.all(), std::vector<bool>{true});
    EXPECT_EQ(BASS_GetVolume(), 80);
    const Capture c = capture.stop();
    const double first = c.firstSound();
    EXPECT_LT(sweepSeconds(c.slice(first + 0.05, first + 0.25)), 0.6);
}

TEST_F(OutputHeal, FreeEndsTheWaitForAServer)
{
    pulse.kill();
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr));  // still waiting
    const auto freeing = Clock::now();
    EXPECT_TRUE(BASS_Free());
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - freeing).count(), 1.0);
    ASSERT_TRUE(pulse.start());
    runEventsFor(1500);
    EXPECT_TRUE(news.all().empty()) << "a freed engine connected";
    EXPECT_FALSE(BASS_OutputConnected());
}
