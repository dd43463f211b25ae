// The output: volume, level meter, mixing, and the life cycle of Init and Free.
#include "engine_test_util.h"
#include "sink_capture.h"
#include "wait.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using testsupport::Capture;
using testsupport::SinkCapture;

namespace {

class Output : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << "no sound server: run tests/services.sh";
        ASSERT_TRUE(capture.start());
    }
    void TearDown() override
    {
        // The volume is put back while the output still exists, because BASS_SetVolume fails
        // without one.
        capture.stop();
        BASS_SetVolume(100);
        BASS_Free();
    }
    Capture lastHeard(double seconds) { return capture.snapshot().tail(seconds); }

    SinkCapture capture;
};

// Takes one channel's level out of the packed word: the low half is channel 0, the high half
// channel 1. For 0x40002000 that is 8192 and 16384.
double level(std::uint32_t word, int channel) { return double(channel ? word >> 16 : word & 0xFFFF); }

int runningStreamsOfThisProcess() { return testsupport::runningSinkInputsOf(::getpid()); }

}  // namespace

TEST_F(Output, VolumeFiftyHalvesTheAmplitude)
{
    EXPECT_EQ(BASS_GetVolume(), 100);
    std::uint32_t h = BASS_StreamCreateFile(false, fixture("steps.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    runEventsFor(700);
    // Only the last 0.4 s of the 0.7 s are measured, which leaves out the silence before the sound
    // reached the sink.
    const double full = lastHeard(0.4).rms();
    // The RMS of a sine is its amplitude divided by the square root of 2: 0.8 * 32768 is 26214,
    // which gives about 18536.
    EXPECT_NEAR(full, 0.8 * 32768 / std::sqrt(2.0), 1500);
    ASSERT_TRUE(BASS_SetVolume(50));
    EXPECT_EQ(BASS_GetVolume(), 50);
    runEventsFor(700);
    // Compared with the measured full volume, not a computed one, so a deviation of the fixture's
    // own loudness cancels out.
    EXPECT_NEAR(lastHeard(0.4).rms() / full, 0.5, 0.05);
    ASSERT_TRUE(BASS_SetVolume(0));
    runEventsFor(500);
    EXPECT_TRUE(lastHeard(0.2).isSilent());
    // Values outside 0 to 100 are refused, not clamped: the volume stays at the 0 set before.
    EXPECT_FALSE(BASS_SetVolume(101));
    EXPECT_FALSE(BASS_SetVolume(-1));
    EXPECT_EQ(BASS_GetVolume(), 0);
    // The level is the channel's own, before the output volume.
    EXPECT_NEAR(level(BASS_ChannelGetLevel(h), 0), 0.8 * 32768, 0.08 * 32768);
}

TEST_F(Output, LevelMeterFollowsALoudAndAQuietChannelPlayingTogether)
{
    std::uint32_t loud = BASS_StreamCreateFile(false, fixture("tone.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    std::uint32_t quiet = BASS_StreamCreateFile(false, fixture("quiet.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_TRUE(BASS_ChannelPlay(loud, false));
    ASSERT_TRUE(BASS_ChannelPlay(quiet, false));
    runEventsFor(600);
    // Several readings 50 ms apart, so that the meter has to hold its value and not just hit it
    // once. The expected levels are 16384 and about 3277, each channel's own and not that of the
    // mix.
    for (int i = 0; i < 5; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_NEAR(level(BASS_ChannelGetLevel(loud), ch), 0.5 * 32768, 0.06 * 32768);
            EXPECT_NEAR(level(BASS_ChannelGetLevel(quiet), ch), 0.1 * 32768, 0.03 * 32768);
        }
        runEventsFor(50);
    }
    // Both are heard: the sum of the two sines of one pitch and phase.
    EXPECT_NEAR(lastHeard(0.3).peak(), 0.6 * 32768, 0.08 * 32768);
    ASSERT_TRUE(BASS_ChannelPause(loud));
    // The meter drops to 0 with the pause itself, while the sink needs a moment before only the
    // quiet tone is left; hence the wait before the next measurement.
    EXPECT_EQ(BASS_ChannelGetLevel(loud), 0u);
    runEventsFor(400);
    EXPECT_NEAR(lastHeard(0.2).peak(), 0.1 * 32768, 0.03 * 32768);
}

TEST_F(Output, TheServerStreamRunsOnlyWhileSomethingPlays)
{
    EXPECT_EQ(runningStreamsOfThisProcess(), 0) << "idle after Init";
    std::uint32_t h = BASS_StreamCreateFile(false, fixture("tone.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    // Polled, as the sound server starts and stops the stream on its own time after the call has
    // returned.
    EXPECT_TRUE(waitUntil([] { return runningStreamsOfThisProcess() == 1; }, 3000)) << "playing";
    ASSERT_TRUE(BASS_ChannelPause(h));
    EXPECT_TRUE(waitUntil([] { return runningStreamsOfThisProcess() == 0; }, 3000)) << "paused";
    // Played out to its end and freed: idle again.
    ASSERT_TRUE(BASS_ChannelSetPosition(h, bytesAt(h, 2.5)));
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 4000));
    EXPECT_TRUE(waitUntil([] { return runningStreamsOfThisProcess() == 0; }, 3000)) << "played out";
}

TEST_F(Output, StopPausesEveryChannel)
{
    std::uint32_t h = BASS_StreamCreateFile(false, fixture("steps.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    runEventsFor(400);
    ASSERT_TRUE(BASS_Stop());
    // Checked right after the call, before events run: the channel's state changes at once, and
    // the silence at the sink follows.
    EXPECT_NE(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
    runEventsFor(500);
    EXPECT_TRUE(lastHeard(0.25).isSilent());
}

TEST_F(Output, FreeEndsEverythingAndInitWorksAgain)
{
    // The song's file may be deleted after BASS_Free; Init then starts a fresh output.
    const auto copy = std::filesystem::temp_directory_path() / ("engine-free-" + std::to_string(::getpid()) + ".mp3");
    std::filesystem::copy_file(fixture("steps.mp3"), copy, std::filesystem::copy_options::overwrite_existing);
    std::uint32_t h = BASS_StreamCreateFile(false, copy.c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    runEventsFor(300);
    EXPECT_TRUE(BASS_Free());
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_GetVolume(), -1);
    EXPECT_TRUE(std::filesystem::remove(copy));
    // The capture records the sink, not the engine, so it goes on across BASS_Free and can show
    // that nothing sounds any more.
    runEventsFor(300);
    EXPECT_TRUE(lastHeard(0.2).isSilent());
    // Repeated, so that anything one round leaves behind can disturb the next Init.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        ASSERT_TRUE(BASS_Free());
    }
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    std::uint32_t again = BASS_StreamCreateFile(false, fixture("tone.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_TRUE(BASS_ChannelPlay(again, false));
    runEventsFor(600);
    // steps.mp3 begins at 330 Hz, so 440 Hz can only come from the stream started after the new
    // Init.
    EXPECT_NEAR(lastHeard(0.3).frequency(), 440, 440 * 0.03);
}
