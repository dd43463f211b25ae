// The output at rest: a while after the last sound its stream at the sound server is closed,
// without a word of a loss, and the next start opens it again. Each test runs a sound server
// of its own, so that the seconds of waiting for the close run beside the other tests.
#include "connection_news.h"
#include "engine_test_util.h"
#include "output.h"
#include "pcm_match.h"
#include "private_pulse.h"
#include "sink_capture.h"
#include "wait.h"

#include <cmath>
#include <gtest/gtest.h>
#include <mutex>
#include <unistd.h>
#include <vector>

using testsupport::Capture;
using testsupport::PrivatePulse;
using testsupport::PulseServerOfProcess;
using testsupport::SinkCapture;

namespace {

constexpr int kRate = Capture::rate;
// The longest wait for the close, 3 s beyond the engine's own idle time. The wait ends as soon as
// the stream is gone.
constexpr int kCloseBoundMs = ::Output::kIdleCloseMs + 3000;

// Counted by process id, so streams of other clients don't matter. This count includes a corked
// stream, while the next one is for a stream that is playing.
int streamsOfThisProcess() { return testsupport::sinkInputsOf(::getpid()); }
int runningStreamsOfThisProcess() { return testsupport::runningSinkInputsOf(::getpid()); }


// Loudness of the left channel of interleaved stereo; `from` and `frames` count frames, so frame i
// is at index 2 * i. `frames` must not be zero, and a range reaching past the end is still divided
// by its full length.
double rms(const std::vector<std::int16_t>& pcm, std::size_t from, std::size_t frames)
{
    double sum = 0;
    for (std::size_t i = from; i < from + frames && 2 * i < pcm.size(); ++i)
        sum += double(pcm[2 * i]) * pcm[2 * i];
    return std::sqrt(sum / double(frames));
}

class OutputIdle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server comes first, since both the engine and the recording connect to it.
        ASSERT_TRUE(pulse.start()) << "pulseaudio did not start";
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        ASSERT_TRUE(capture.start()) << "parec could not record the private sink's monitor";
    }
    void TearDown() override { capture.stop(); }
    // `seconds` is counted from the start of the recording, as read earlier from
    // snapshot().seconds().
    Capture since(double seconds) const
    {
        const Capture all = capture.snapshot();
        return all.slice(seconds, all.seconds());
    }
    // Waits until the stream of the engine is closed at the server.
    bool closed() { return waitUntil([] { return streamsOfThisProcess() == 0; }, kCloseBoundMs); }

    // The order matters: `use` is built from `pulse`, and members are destroyed in reverse, so the
    // server's object outlives everything that works with it.
    PrivatePulse pulse;
    PulseServerOfProcess use{pulse};
    EngineReset reset;
    ConnectionNews news;
    SinkCapture capture;
};

}  // namespace

TEST_F(OutputIdle, TheStreamClosesWithoutALossAndTheNextSongIsHeardFromItsStartAtTheVolumeSet)
{
    EXPECT_EQ(streamsOfThisProcess(), 1) << "the corked stream of a fresh start";
    ASSERT_TRUE(closed()) << "the stream stayed open at the server";
    // Being connected means the link to the server, which outlasts the closed stream.
    EXPECT_TRUE(BASS_OutputConnected());
    // Set while no stream exists, so the engine must keep the value for the stream that the next
    // song opens. The loudness check below shows whether it did.
    ASSERT_TRUE(BASS_SetVolume(40));
    EXPECT_EQ(BASS_GetVolume(), 40);

    // Noise hardly resembles itself at any other offset, so a piece of it matches at one clear
    // place in the file; a steady tone would match at every period.
    const std::vector<std::int16_t> reference = decodeAll(fixture("whitenoise.mp3"));
    const double from = capture.snapshot().seconds();
    const std::uint32_t song = BASS_StreamCreateFile(false, fixture("whitenoise.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_TRUE(BASS_ChannelPlay(song, false));
    EXPECT_TRUE(waitUntil([] { return runningStreamsOfThisProcess() == 1; }, 3000)) << "no stream runs while playing";
    ASSERT_TRUE(waitUntil([&] { return positionSeconds(song) > 0.6; }, 3000));
    runEventsFor(300);  // the capture comes a moment after the sink
    const Capture heard = since(from);
    const double first = heard.firstSound(1);
    ASSERT_GE(first, 0) << "nothing heard after the start";

    // The frame of the file heard first is its first one: nothing of its start was lost.
    const std::size_t past = std::size_t(0.012 * kRate), piece = 400;  // past the fade-in
    const auto at = std::size_t(first * kRate) + past;
    // The piece starts `past` frames after the first sound, so `match` less `past` is the file's
    // frame heard first. With `past` at 529, a match at 529 gives frame 0, while a start that lost
    // 100 frames would match at 629 and give 100. The tolerance is 1 ms.
    const long long match = findIn(reference, heard, at, piece);
    ASSERT_GE(match, 0);
    EXPECT_NEAR(double(match) - double(past), 0.0, kRate / 1000.0) << "the file's frame heard first";
    // Volume 40 should scale the samples by 0.4. Scaling doesn't move the match, as it changes the
    // score at every offset by the same factor.
    EXPECT_NEAR(rms(heard.samples(), at, piece) / rms(reference, std::size_t(match), piece), 0.4, 0.02);

    EXPECT_TRUE(news.all().empty()) << "closing or opening the idle stream was told as a loss";
    EXPECT_EQ(BASS_GetVolume(), 40);
}

TEST_F(OutputIdle, ASongPausedPastTheCloseResumesAtTheFrameAfterTheLastHeard)
{
    const std::vector<std::int16_t> reference = decodeAll(fixture("whitenoise.mp3"));
    const double from = capture.snapshot().seconds();
    const std::uint32_t song = BASS_StreamCreateFile(false, fixture("whitenoise.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_TRUE(BASS_ChannelPlay(song, false));
    ASSERT_TRUE(waitUntil([&] { return positionSeconds(song) > 0.5; }, 3000));
    ASSERT_TRUE(BASS_ChannelPause(song));
    const double pausedAt = positionSeconds(song);
    ASSERT_TRUE(closed()) << "the stream stayed open while paused";
    EXPECT_EQ(BASS_ChannelIsActive(song), BASS_ACTIVE_PAUSED);
    // Practically exact: the position must not drift or fall back when the stream it was played
    // through is closed.
    EXPECT_NEAR(positionSeconds(song), pausedAt, 1e-9);

    ASSERT_TRUE(BASS_ChannelPlay(song, false));
    ASSERT_TRUE(waitUntil([&] { return positionSeconds(song) > pausedAt + 0.3; }, 3000));
    // Freed once enough has been heard after the resume; the short run afterwards lets the last of
    // it reach the recording.
    BASS_StreamFree(song);
    runEventsFor(300);
    const ResumeHeard resume = resumeHeard(reference, since(from));
    ASSERT_TRUE(resume.paused) << "no pause heard";
    ASSERT_TRUE(resume.found);
    // Consecutive frames differ by 1: if frame 20000 was heard last, 20001 should come next. A
    // larger difference means skipped sound, a smaller one repeated sound.
    EXPECT_NEAR(double(resume.resumedAt - resume.stoppedAt), 1.0, kRate / 1000.0) << "a resume in the file's frames";
    EXPECT_TRUE(news.all().empty());
}

TEST_F(OutputIdle, AServerLostWhileTheStreamIsClosedIsNoticedAndTheNextSongPlays)
{
    // With the stream already closed, the loss has to be noticed through the connection itself,
    // not through a failing stream.
    ASSERT_TRUE(closed());
    // The recording is a client of the same server, so it is ended before the kill and started
    // anew on the next server.
    capture.stop();
    pulse.kill();
    // The whole list is compared, so a loss told twice would fail as well; below, exactly one
    // reconnection must follow it.
    ASSERT_TRUE(waitUntil([&] { return news.all() == std::vector<bool>{false}; }, 2000)) << "the loss was not told";
    EXPECT_FALSE(BASS_OutputConnected());
    ASSERT_TRUE(pulse.start());
    ASSERT_TRUE(waitUntil([&] { return news.all() == std::vector<bool>{false, true}; }, 8000)) << "not connected again";

    ASSERT_TRUE(capture.start());
    const std::uint32_t song = BASS_StreamCreateFile(false, fixture("tone.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_TRUE(BASS_ChannelPlay(song, false));
    ASSERT_TRUE(waitUntil([&] { return capture.snapshot().firstSound() >= 0; }, 3000)) << "nothing heard";
    runEventsFor(400);
    const Capture heard = capture.snapshot();
    // The first 50 ms are skipped to keep the start of the sound out of the measurement; 3% of 440
    // Hz allows about 13 Hz either way.
    EXPECT_NEAR(heard.slice(heard.firstSound() + 0.05, heard.seconds()).frequency(), 440, 440 * 0.03);
}
