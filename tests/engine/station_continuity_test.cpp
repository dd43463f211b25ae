// Stations whose source has only just started, in every format, at the sound server's
// monitor: once sounding they play on with no quiet moment and, for a tone, no jump of its
// phase. ffmpeg decodes the same mount at the same time as the oracle: it shows that what
// Icecast sends is whole. Ogg pages of a second (ffmpeg's default) let a stream run dry just
// before the next page unless it buffers more than a page.
#include "child_process.h"
#include "icecast_engine_test.h"
#include "icecast_source.h"
#include "sink_capture.h"
#include "tone_purity.h"
#include "wait.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>
#include <thread>

using testsupport::Capture;
using testsupport::IcecastSource;
using testsupport::SinkCapture;
using testsupport::SourceFormat;

namespace {

// How long each station is heard: 5 s by default (past the first second, where a fresh Ogg
// station used to run dry); MP3_STATION_SECONDS sets a longer run (holes came every 6-7 s).
const double kHeardSeconds = [] {
    const double s = std::atof(testsupport::envOr("MP3_STATION_SECONDS", "5").c_str());
    return s >= 2 ? s : 5.0;
}();
constexpr int kQuietLevel = 8;         // "quiet": both channels within this of zero
constexpr double kToneHz = 1000;
constexpr double kMaxPhaseStep = 0.05; // radians; one sample lost at 1 kHz moves it by 0.14

struct Station {
    const char* name;
    const char* graph;  // the source's sound
    std::vector<std::string> codec;
    const char* muxer;
    const char* contentType;
    bool tone;
};

void PrintTo(const Station& s, std::ostream* os) { *os << s.name; }

const char* const kTone = "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=48000";
const char* const kNoise = "anoisesrc=color=white:amplitude=0.5:sample_rate=48000:seed=3,pan=stereo|c0=c0|c1=c0";

// ffmpeg's decode of what the mount sends, for `seconds`, as the capture's format.
class Oracle {
public:
    Oracle(const std::string& url, double seconds) : path_(::testing::TempDir() + "oracle-" + std::to_string(::getpid()) + ".raw")
    {
        pid_ = testsupport::spawnProcess({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", url, "-t", std::to_string(seconds),
                                          "-ac", "2", "-ar", std::to_string(Capture::rate), "-f", "s16le", path_});
    }
    ~Oracle()
    {
        if (pid_ > 0)
            testsupport::stopProcess(pid_, 0);
        std::remove(path_.c_str());
    }
    // Waits for ffmpeg's end (bounded) and reads what it wrote.
    Capture result(int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (pid_ > 0 && !finished() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(path_, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return Capture(std::move(samples));
    }

private:
    bool finished()
    {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_)
            return false;
        pid_ = -1;
        return true;
    }
    std::string path_;
    pid_t pid_ = -1;
};

void expectWhole(const Capture& heard, bool tone, const char* what)
{
    ASSERT_GT(heard.seconds(), kHeardSeconds - 0.5) << what;
    EXPECT_LT(heard.longestQuiet(kQuietLevel) * Capture::rate, 3) << what << ": a quiet run of 3 samples or more";
    if (tone) {
        EXPECT_LT(testsupport::largestPhaseStep(heard, 0, kToneHz), kMaxPhaseStep) << what << ": the tone's phase jumps";
        EXPECT_NEAR(heard.frequency(0), kToneHz, 2) << what;
    }
}

using StationContinuity = IcecastEngineTest<::testing::TestWithParam<Station>>;

}  // namespace

TEST_P(StationContinuity, PlaysEverySampleFromAFreshSource)
{
    const Station& s = GetParam();
    IcecastSource source(s.graph, {}, SourceFormat::generated(s.codec, s.muxer, s.contentType, ""));
    ASSERT_TRUE(source.start()) << source.error();
    SinkCapture capture;
    ASSERT_TRUE(capture.start());
    Oracle oracle(source.url(), kHeardSeconds + 1);
    const std::uint32_t h = BASS_StreamCreateURL(source.url().c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    const auto sounding = [&] {
        const Capture c = capture.snapshot();
        return c.firstSound() >= 0 ? c.seconds() - c.firstSound() : 0.0;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>((kHeardSeconds + 10) * 1000));
    while (sounding() < kHeardSeconds + 0.3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Capture all = capture.stop();
    const double from = all.firstSound() + 0.1;  // past the station's fade-in
    expectWhole(all.slice(from, from + kHeardSeconds), s.tone, "played");
    const Capture truth = oracle.result(10000);
    expectWhole(truth.slice(0.1, kHeardSeconds), s.tone, "ffmpeg's decode of the same mount");
}

INSTANTIATE_TEST_SUITE_P(
    Icecast, StationContinuity,
    ::testing::Values(Station{"OpusTone", kTone, {"-c:a", "libopus", "-b:a", "128k"}, "ogg", "audio/ogg", true},
                      Station{"OpusNoise", kNoise, {"-c:a", "libopus", "-b:a", "128k"}, "ogg", "audio/ogg", false},
                      Station{"VorbisTone", kTone, {"-c:a", "libvorbis", "-q:a", "4"}, "ogg", "application/ogg", true},
                      Station{"AacTone", kTone, {"-c:a", "aac", "-b:a", "128k"}, "adts", "audio/aac", true},
                      Station{"Mp3Tone48k", kTone, {"-c:a", "libmp3lame", "-b:a", "128k"}, "mp3", "audio/mpeg", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A station paused and resumed, and then cut by the end of its connection, fades each time:
// no step between neighbouring samples beyond the tone's own.
using StationFades = IcecastEngineTest<>;

TEST_F(StationFades, PauseResumeAndTheConnectionsEndFadeWithoutAStep)
{
    IcecastSource source(kTone, {}, SourceFormat::generated({"-c:a", "libmp3lame", "-b:a", "128k"}, "mp3", "audio/mpeg", ""));
    ASSERT_TRUE(source.start()) << source.error();
    SinkCapture capture;
    ASSERT_TRUE(capture.start());
    const std::uint32_t h = BASS_StreamCreateURL(source.url().c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    ASSERT_TRUE(waitUntil([&] { return capture.snapshot().firstSound() >= 0; }, 5000));
    runEventsFor(700);
    ASSERT_TRUE(BASS_ChannelPause(h));
    runEventsFor(200);
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    runEventsFor(700);
    source.stop();
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 15000));
    runEventsFor(300);
    const Capture heard = capture.stop();
    const double own = 2 * M_PI * kToneHz / Capture::rate * 0.5 * 32768;
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LE(testsupport::largestStep(heard, ch), own + 60) << "a click on channel " << ch;
    EXPECT_NEAR(heard.slice(heard.firstSound() + 0.1, heard.firstSound() + 0.6).frequency(0), kToneHz, 2);
}
