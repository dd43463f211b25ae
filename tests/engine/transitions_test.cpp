// Changes of level heard at the sound server's monitor: at a joint between songs of different
// volumes the gain changes within a millisecond of the joint; pause, resume, stop, a seek and
// a volume step fade instead of stepping; a resume goes on at the first sample not heard.
#include "engine_test_util.h"
#include "pcm_match.h"
#include "sink_capture.h"
#include "tone_purity.h"
#include "wait.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using testsupport::Capture;
using testsupport::SinkCapture;
using testsupport::largestStep;

namespace {

constexpr double kToneHz = 500;
constexpr double kAmplitude = 0.5 * 32768;  // the fixtures' tones
constexpr double kRate = Capture::rate;
// The largest step of the tone itself from one sample to the next, at full volume.
const double kOwnStep = 2 * M_PI * kToneHz / kRate * kAmplitude;
constexpr int kStepSlack = 60;  // rounding of the encoder, the decoder and 16 bits

class Transitions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << "no sound server: run tests/services.sh";
        ASSERT_TRUE(BASS_SetVolume(100));
        ASSERT_TRUE(capture.start()) << "parec could not record the default sink's monitor";
    }
    void TearDown() override
    {
        capture.stop();
        BASS_SetVolume(100);
        BASS_Free();
    }
    Capture since(double seconds) const
    {
        const Capture all = capture.snapshot();
        return all.slice(seconds, all.seconds());
    }

    SinkCapture capture;
};

int sample(const Capture& c, std::size_t frame, int channel = 0) { return c.samples()[frame * 2 + std::size_t(channel)]; }

// The frame where a tone of kToneHz that began at phase 0 near `rough` began: a rising zero
// crossing well after the start, taken back by whole periods.
double toneStart(const Capture& c, std::size_t rough)
{
    const double period = kRate / kToneHz;
    for (std::size_t i = rough + 1000; i + 1 < c.frames(); ++i) {
        const int a = sample(c, i), b = sample(c, i + 1);
        if (a < 0 && b >= 0) {
            const double crossing = double(i) + double(-a) / double(b - a);
            return crossing - std::round((crossing - double(rough)) / period) * period;
        }
    }
    return -1;
}

// The tone's amplitude around `frame`, from each sample and the slope through it, averaged
// over [from, to) frames.
double amplitude(const Capture& c, double from, double to)
{
    const double w = 2 * M_PI * kToneHz / kRate;
    double sum = 0;
    int n = 0;
    for (auto i = std::size_t(std::max(1.0, from)); i < std::size_t(to) && i + 1 < c.frames(); ++i, ++n) {
        const double x = sample(c, i);
        const double slope = (sample(c, i + 1) - sample(c, i - 1)) / (2 * std::sin(w));
        sum += std::sqrt(x * x + slope * slope);
    }
    return n ? sum / n : 0;
}

struct JointCase {
    const char* name;
    const char* second;
    int before;
    int after;
};

}  // namespace

TEST_F(Transitions, AJointChangesTheVolumeWithinAMillisecondWithoutAStep)
{
    const JointCase cases[] = {
        {"loud to soft", "split2.mp3", 100, 32},
        {"soft to loud", "split2.mp3", 32, 100},
        {"equal", "split2.mp3", 70, 70},
        {"loud to soft into 48 kHz", "split2_48k.mp3", 100, 40},
    };
    const double ms = kRate / 1000;
    for (const JointCase& c : cases) {
        SCOPED_TRACE(c.name);
        runEventsFor(200);  // the capture comes a moment after the sink: what came before is in
        const double from = capture.snapshot().seconds();
        ASSERT_TRUE(BASS_SetVolume(c.before));
        const std::uint32_t first = BASS_StreamCreateFile(false, fixture("split1.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        const std::uint32_t second = BASS_StreamCreateFile(false, fixture(c.second).c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(BASS_ChannelSetNext(first, second, c.after));
        ASSERT_TRUE(BASS_ChannelPlay(first, false));
        ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(second) == BASS_ACTIVE_PLAYING; }, 3000));
        ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(second) == BASS_ACTIVE_STOPPED; }, 3000));
        runEventsFor(300);  // the capture comes a moment after the sink
        EXPECT_EQ(BASS_GetVolume(), c.after);
        const Capture heard = since(from);
        ASSERT_GE(heard.firstSound(), 0);
        const double start = toneStart(heard, std::size_t(heard.firstSound() * kRate));
        ASSERT_GE(start, 0);
        const double joint = start + kRate;  // the first song is one second long
        // The levels well before and well after the joint, in their ratio, and right at it.
        const double before = amplitude(heard, joint - 60 * ms, joint - 20 * ms);
        const double after = amplitude(heard, joint + 20 * ms, joint + 60 * ms);
        EXPECT_NEAR(after / before, double(c.after) / c.before, 0.02 * c.after / c.before);
        EXPECT_NEAR(amplitude(heard, joint - 6 * ms, joint - 1 * ms), before, before * 0.02) << "the new volume came early";
        EXPECT_NEAR(amplitude(heard, joint + 1 * ms, joint + 6 * ms), after, after * 0.02) << "the new volume came late";
        const Capture around = heard.slice((joint - 10 * ms) / kRate, (joint + 10 * ms) / kRate);
        const double own = kOwnStep * std::max(c.before, c.after) / 100;
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LE(largestStep(around, ch), own + kStepSlack) << "a step at the joint on channel " << ch;
    }
}

TEST_F(Transitions, PauseResumeStopSeekAndAVolumeStepFadeWithoutAStep)
{
    struct Case {
        const char* name;
        std::function<void(std::uint32_t)> change;
    };
    const Case cases[] = {
        {"pause and resume", [](std::uint32_t h) {
             ASSERT_TRUE(BASS_ChannelPause(h));
             runEventsFor(150);
             ASSERT_TRUE(BASS_ChannelPlay(h, false));
         }},
        {"seek", [](std::uint32_t h) { ASSERT_TRUE(BASS_ChannelSetPosition(h, bytesAt(h, 2.3051))); }},
        {"volume step", [](std::uint32_t) { ASSERT_TRUE(BASS_SetVolume(40)); }},
        {"stop", [](std::uint32_t h) { ASSERT_TRUE(BASS_ChannelStop(h)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(BASS_SetVolume(100));
        const double from = capture.snapshot().seconds();
        const std::uint32_t h = BASS_StreamCreateFile(false, fixture("low44k.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(BASS_ChannelPlay(h, false));
        runEventsFor(500);
        c.change(h);
        runEventsFor(500);
        BASS_StreamFree(h);
        runEventsFor(300);  // the capture comes a moment after the sink
        const Capture heard = since(from);
        ASSERT_GE(heard.firstSound(), 0);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LE(largestStep(heard, ch), kOwnStep + kStepSlack) << "a click on channel " << ch;
    }
}

TEST_F(Transitions, AResumeGoesOnAtTheFirstSampleNotHeard)
{
    const std::vector<std::int16_t> reference = decodeAll(fixture("whitenoise.mp3"));
    ASSERT_GT(reference.size(), 44100u * 2);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const double from = capture.snapshot().seconds();
        const std::uint32_t h = BASS_StreamCreateFile(false, fixture("whitenoise.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        ASSERT_TRUE(BASS_ChannelPlay(h, false));
        runEventsFor(400 + 130 * round);
        ASSERT_TRUE(BASS_ChannelPause(h));
        runEventsFor(200);
        ASSERT_TRUE(BASS_ChannelPlay(h, false));
        runEventsFor(300);
        BASS_StreamFree(h);
        runEventsFor(300);
        const ResumeHeard resume = resumeHeard(reference, since(from));
        ASSERT_TRUE(resume.paused) << "no pause heard";
        ASSERT_TRUE(resume.found);
        EXPECT_NEAR(double(resume.resumedAt - resume.stoppedAt), 1.0, kRate / 1000) << "a resume in the file's frames";
    }
}
