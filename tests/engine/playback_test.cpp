// Files played through the sound server's null sink, heard at its monitor.
#include "engine_test_util.h"
#include "sink_capture.h"
#include "tone_purity.h"
#include "wait.h"

#include <atomic>
#include <gtest/gtest.h>

using testsupport::Capture;
using testsupport::SinkCapture;
using testsupport::largestStep;
using testsupport::soundBesideTone;

namespace {

class Playback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << "no sound server: run tests/services.sh";
        ASSERT_TRUE(capture.start()) << "parec could not record the default sink's monitor";
    }
    void TearDown() override
    {
        capture.stop();
        BASS_Free();
    }
    // What the sink played during the last `seconds`.
    Capture lastHeard(double seconds) { return capture.snapshot().tail(seconds); }

    SinkCapture capture;
};

struct PitchCase {
    const char* file;
    double frequency;
};

}  // namespace

TEST_F(Playback, FixturesArriveAtTheSinkAtTheirPitch)
{
    // Native rate and stereo, mono (both speakers), and 22.05 kHz converted to the output rate.
    const PitchCase cases[] = {{"tone.mp3", 440}, {"mono.mp3", 660}, {"rate22k.mp3", 440}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::uint32_t h = BASS_StreamCreateFile(false, fixture(c.file).c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(BASS_ChannelPlay(h, false));
        EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
        runEventsFor(1200);
        Capture heard = lastHeard(0.8);
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_NEAR(heard.frequency(ch), c.frequency, c.frequency * 0.03) << "channel " << ch;
            EXPECT_NEAR(heard.peak(ch), 0.5 * 32768, 0.08 * 32768) << "channel " << ch;
        }
        EXPECT_TRUE(BASS_StreamFree(h));
    }
}

TEST_F(Playback, PauseSilencesAndPlayGoesOnFromTheSamePosition)
{
    std::uint32_t h = BASS_StreamCreateFile(false, fixture("steps.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    runEventsFor(1000);
    EXPECT_NEAR(positionSeconds(h), 1.0, 0.15);
    ASSERT_TRUE(BASS_ChannelPause(h));
    const double paused = positionSeconds(h);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PAUSED);
    runEventsFor(700);
    EXPECT_TRUE(lastHeard(0.4).isSilent()) << "still sounding while paused";
    EXPECT_DOUBLE_EQ(positionSeconds(h), paused);

    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    EXPECT_NEAR(positionSeconds(h), paused, 0.03);
    runEventsFor(600);
    EXPECT_NEAR(positionSeconds(h), paused + 0.6, 0.15);
    Capture heard = lastHeard(0.3);
    EXPECT_FALSE(heard.isSilent());
    EXPECT_NEAR(heard.frequency(), 330, 330 * 0.03);
}

TEST_F(Playback, SetPositionMovesWhatIsHeard)
{
    std::uint32_t h = BASS_StreamCreateFile(false, fixture("steps.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    runEventsFor(600);
    EXPECT_NEAR(lastHeard(0.3).frequency(), 330, 10);
    // While playing: into the 660 Hz half.
    ASSERT_TRUE(BASS_ChannelSetPosition(h, bytesAt(h, 15.0)));
    EXPECT_NEAR(positionSeconds(h), 15.0, 0.03);
    runEventsFor(700);
    EXPECT_NEAR(positionSeconds(h), 15.7, 0.15);
    EXPECT_NEAR(lastHeard(0.3).frequency(), 660, 20);
    // While paused: back to the 330 Hz half, heard once play goes on.
    ASSERT_TRUE(BASS_ChannelPause(h));
    ASSERT_TRUE(BASS_ChannelSetPosition(h, bytesAt(h, 2.0)));
    EXPECT_NEAR(positionSeconds(h), 2.0, 0.001);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    runEventsFor(700);
    EXPECT_NEAR(positionSeconds(h), 2.7, 0.15);
    EXPECT_NEAR(lastHeard(0.3).frequency(), 330, 10);
}

TEST_F(Playback, RapidSeeksWhilePlayingLeaveOnlyTheLastPositionHeard)
{
    std::uint32_t h = BASS_StreamCreateFile(false, fixture("steps.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    runEventsFor(300);
    // Back and forth between the halves faster than the decoder can follow; the last is 660 Hz.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(BASS_ChannelSetPosition(h, bytesAt(h, i % 2 ? 15.0 : 2.0)));
    EXPECT_NEAR(positionSeconds(h), 15.0, 0.001);
    runEventsFor(600);
    EXPECT_NEAR(positionSeconds(h), 15.6, 0.15);
    Capture heard = lastHeard(0.4);
    EXPECT_NEAR(heard.frequency(), 660, 20);
    EXPECT_NEAR(heard.peak(), 0.8 * 32768, 0.08 * 32768);
}

TEST_F(Playback, AutoFreeStreamEndsAndItsHandleGoesStale)
{
    std::uint32_t h = BASS_StreamCreateFile(false, fixture("tone.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(BASS_ChannelSetPosition(h, bytesAt(h, 2.0)));
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 4000));
    // It ended only after its last second was heard.
    EXPECT_GT(capture.snapshot().seconds() - capture.snapshot().firstSound(), 0.9);
    EXPECT_EQ(BASS_ChannelGetLength(h), kAll64);
    EXPECT_FALSE(BASS_ChannelPlay(h, false));
    EXPECT_FALSE(BASS_StreamFree(h));
    runEventsFor(300);
    EXPECT_TRUE(lastHeard(0.2).isSilent());
}

TEST_F(Playback, StreamWithoutAutoFreeStopsAtItsEndAndStays)
{
    std::uint32_t h = BASS_StreamCreateFile(false, fixture("tone.mp3").c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(BASS_ChannelSetPosition(h, bytesAt(h, 2.5)));
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 4000));
    EXPECT_EQ(BASS_ChannelGetPosition(h), BASS_ChannelGetLength(h));
    EXPECT_TRUE(BASS_ChannelPlay(h, true)) << "restart from the beginning";
    runEventsFor(400);
    EXPECT_NEAR(positionSeconds(h), 0.4, 0.15);
    EXPECT_TRUE(BASS_StreamFree(h));
}

TEST_F(Playback, OtherRatesArriveWithoutFalseTones)
{
    // Tones near the top of their band, whose images and aliases a poor converter puts within
    // hearing. The cleanest of several stretches counts, as a sound server that misses a
    // refill on a loaded machine spoils a stretch with a gap of its own.
    const PitchCase cases[] = {{"high22k.mp3", 8000}, {"high48k.mp3", 15000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::uint32_t h = BASS_StreamCreateFile(false, fixture(c.file).c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(BASS_ChannelPlay(h, false));
        runEventsFor(1800);
        Capture heard = lastHeard(1.2);
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_NEAR(heard.peak(ch), 0.5 * 32768, 0.08 * 32768) << "channel " << ch;
            double cleanest = 0;
            for (double from = 0; from + 0.2 <= heard.seconds(); from += 0.2)
                cleanest = std::min(cleanest, soundBesideTone(heard.slice(from, from + 0.2), ch, c.frequency));
            EXPECT_LT(cleanest, -75) << "channel " << ch;
        }
        EXPECT_TRUE(BASS_StreamFree(h));
    }
}

TEST_F(Playback, SeekInAConvertedStreamStartsCleanlyAtTheNewPlace)
{
    // A 500 Hz tone at 48 kHz: its rising zero crossings lie at multiples of 96 frames.
    std::uint32_t h = BASS_StreamCreateFile(false, fixture("low48k.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    runEventsFor(700);
    ASSERT_TRUE(BASS_ChannelPause(h));
    runEventsFor(400);
    ASSERT_TRUE(lastHeard(0.2).isSilent());
    const double pausedAt = capture.snapshot().seconds();
    const std::uint64_t target = 96000 * 2 * 2;  // 2 s of 16-bit stereo at 48 kHz
    ASSERT_TRUE(BASS_ChannelSetPosition(h, target));
    EXPECT_EQ(BASS_ChannelGetPosition(h), target);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    runEventsFor(700);
    EXPECT_NEAR(positionSeconds(h), 2.7, 0.15);
    Capture resumed = capture.snapshot();
    resumed = resumed.slice(pausedAt - 0.1, resumed.seconds());
    const Capture steady = lastHeard(0.2);
    ASSERT_NEAR(steady.frequency(), 500, 15);
    for (int ch = 0; ch < 2; ++ch) {
        // A sine of amplitude 0.5 at 500 Hz moves by at most 1167 from one sample to the next.
        const int own = largestStep(steady, ch);
        EXPECT_NEAR(own, 1167, 120) << "channel " << ch;
        EXPECT_LE(largestStep(resumed, ch), own + 120) << "a click on channel " << ch;
    }
}

namespace {
// What the end notification reported, from the engine's thread.
struct EndNotices {
    std::atomic<int> count{0};
    std::atomic<std::uint32_t> channel{0};
};

void noteEnd(std::uint32_t, std::uint32_t channel, const char*, void* user)
{
    auto* notices = static_cast<EndNotices*>(user);
    notices->channel = channel;
    ++notices->count;
}

// A change of what plays drops what the server holds and starts the decoder again where it
// was heard: a moment of silence may fall there, never at a joint.
constexpr double kChangeGap = 0.020;

// The two halves of one 500 Hz tone as heard: no gap longer than `gap`, and at the same volume
// no step at the joint larger than the tone's own (a change of volume is a step of its own).
void expectOneUnbrokenTone(const Capture& heard, bool sameVolume = true, double gap = 0.005)
{
    const double start = heard.firstSound();
    ASSERT_GE(start, 0);
    const Capture both = heard.slice(start, start + 2.0);
    EXPECT_LT(both.longestQuiet(), gap);
    // Before 0.8 s, where a change of follower falls, so that its moment of silence does not
    // count as a slower tone.
    EXPECT_NEAR(heard.slice(start + 0.3, start + 0.75).frequency(), 500, 10);
    EXPECT_NEAR(heard.slice(start + 1.1, start + 1.9).frequency(), 500, 10);
    const Capture joint = heard.slice(start + 0.9, start + 1.1);
    for (int ch = 0; ch < 2 && sameVolume; ++ch)
        EXPECT_LE(largestStep(joint, ch), 1167 + 120) << "a click on channel " << ch;
}
}  // namespace

TEST_F(Playback, AFollowerStartsRightAfterTheLastSampleWithItsOwnVolume)
{
    ASSERT_TRUE(BASS_SetVolume(100));
    const std::uint32_t first = BASS_StreamCreateFile(false, fixture("split1.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    const std::uint32_t second = BASS_StreamCreateFile(false, fixture("split2.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EndNotices ended;
    ASSERT_NE(BASS_ChannelSetSync(first, BASS_SYNC_END, 0, noteEnd, &ended), 0u);
    ASSERT_TRUE(BASS_ChannelSetNext(first, second, 50));
    ASSERT_TRUE(BASS_ChannelPlay(first, false));

    ASSERT_TRUE(waitUntil([&] { return ended.count > 0; }, 3000));
    EXPECT_EQ(ended.channel, first);
    EXPECT_EQ(BASS_ChannelIsActive(second), BASS_ACTIVE_PLAYING);
    EXPECT_LT(positionSeconds(second), 0.05) << "the end is reported when the follower starts to be heard";
    EXPECT_EQ(BASS_GetVolume(), 50);
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(second) == BASS_ACTIVE_STOPPED; }, 3000));
    EXPECT_EQ(ended.count, 1);
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED);

    const Capture heard = capture.stop();
    expectOneUnbrokenTone(heard, false);
    // The follower's volume counts from its first sample: full before the joint, half after.
    const double joint = heard.firstSound() + 1.0;
    EXPECT_NEAR(heard.slice(joint - 0.1, joint - 0.02).peak(), 16384, 1200);
    EXPECT_NEAR(heard.slice(joint + 0.02, joint + 0.1).peak(), 16384 / 2, 800);
    BASS_SetVolume(100);
}

TEST_F(Playback, AJointMixedButNotHeardYieldsToAChangeOfFollowerOrAPause)
{
    for (const bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "paused before the joint" : "follower replaced before the joint");
        const double from = capture.snapshot().seconds();
        const std::uint32_t first = BASS_StreamCreateFile(false, fixture("split1.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        const std::uint32_t stray = BASS_StreamCreateFile(false, fixture("tone.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        const std::uint32_t second = BASS_StreamCreateFile(false, fixture("split2.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        ASSERT_TRUE(first && stray && second);
        ASSERT_TRUE(BASS_ChannelSetNext(first, pause ? second : stray, -1));
        ASSERT_TRUE(BASS_ChannelPlay(first, false));
        // The server holds a quarter to half a second: by now the joint has been mixed, not heard.
        ASSERT_TRUE(waitUntil([&] { return positionSeconds(first) >= 0.8; }, 2000));
        double resumedAt = from;
        if (pause) {
            ASSERT_TRUE(BASS_ChannelPause(first));
            runEventsFor(400);
            EXPECT_TRUE(lastHeard(0.3).isSilent()) << "the follower went on alone";
            EXPECT_EQ(BASS_ChannelIsActive(second), BASS_ACTIVE_STOPPED);
            resumedAt = capture.snapshot().seconds();
            ASSERT_TRUE(BASS_ChannelPlay(first, false));
        } else {
            ASSERT_TRUE(BASS_ChannelSetNext(first, second, -1));
        }
        ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(second) == BASS_ACTIVE_PLAYING; }, 2000));
        EXPECT_EQ(BASS_ChannelIsActive(stray), BASS_ACTIVE_STOPPED);
        ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(second) == BASS_ACTIVE_STOPPED; }, 3000));
        runEventsFor(100);
        const Capture heard = capture.snapshot().slice(resumedAt, capture.snapshot().seconds());
        const double start = heard.firstSound();
        EXPECT_LT(heard.slice(start, heard.seconds()).longestQuiet(), pause ? 0.005 : kChangeGap);
        EXPECT_NEAR(heard.slice(heard.seconds() - 0.9, heard.seconds() - 0.2).frequency(), 500, 10) << "the stray follower was heard";
        if (!pause)
            expectOneUnbrokenTone(heard, true, kChangeGap);
        BASS_StreamFree(stray);
    }
}

TEST_F(Playback, EachSongEndsWithExactlyOneEndNotification)
{
    // Alone (also while the volume moves as it ends: each move writes the mix anew); into its
    // follower; into a follower changed after the joint was mixed, before it was heard. Each
    // played song reports its end once, also when it was freed as it ended.
    enum class Joint { none, volumeMoving, follower, changed };
    const char* const names[] = {"alone", "alone, the volume moving at its end", "with a follower", "follower changed at the joint"};
    for (const Joint joint : {Joint::none, Joint::volumeMoving, Joint::follower, Joint::changed}) {
        SCOPED_TRACE(names[int(joint)]);
        const bool followed = joint == Joint::follower || joint == Joint::changed;
        const std::uint32_t first = BASS_StreamCreateFile(false, fixture("split1.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        const std::uint32_t second = BASS_StreamCreateFile(false, fixture("split2.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        const std::uint32_t stray = BASS_StreamCreateFile(false, fixture("song_b.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        ASSERT_TRUE(first && second && stray);
        EndNotices endFirst, endSecond, endStray;
        ASSERT_NE(BASS_ChannelSetSync(first, BASS_SYNC_END, 0, noteEnd, &endFirst), 0u);
        ASSERT_NE(BASS_ChannelSetSync(second, BASS_SYNC_END, 0, noteEnd, &endSecond), 0u);
        ASSERT_NE(BASS_ChannelSetSync(stray, BASS_SYNC_END, 0, noteEnd, &endStray), 0u);
        if (followed) {
            ASSERT_TRUE(BASS_ChannelSetNext(first, joint == Joint::changed ? stray : second, -1));
        }
        ASSERT_TRUE(BASS_ChannelPlay(first, false));
        if (joint == Joint::changed) {
            ASSERT_TRUE(waitUntil([&] { return positionSeconds(first) >= 0.8; }, 2000));
            ASSERT_TRUE(BASS_ChannelSetNext(first, second, -1));
        }
        if (joint == Joint::volumeMoving) {
            ASSERT_TRUE(waitUntil([&] { return positionSeconds(first) >= 0.9; }, 2000));
            for (int step = 0; BASS_ChannelIsActive(first) != BASS_ACTIVE_STOPPED && step < 100000; ++step)
                BASS_SetVolume(99 + step % 2);
            BASS_SetVolume(100);
        }

        ASSERT_TRUE(waitUntil([&] { return endFirst.count > 0; }, 3000));
        EXPECT_EQ(endFirst.channel, first);
        if (followed) {
            EXPECT_EQ(BASS_ChannelIsActive(second), BASS_ACTIVE_PLAYING);
            ASSERT_TRUE(waitUntil([&] { return endSecond.count > 0; }, 3000));
            EXPECT_EQ(endSecond.channel, second);
        }
        runEventsFor(400);  // a late second notice would come within this
        EXPECT_EQ(endFirst.count, 1);
        EXPECT_EQ(endSecond.count, followed ? 1 : 0);
        EXPECT_EQ(endStray.count, 0) << "a follower that was never heard ended";
        BASS_StreamFree(second);
        BASS_StreamFree(stray);
    }
}
