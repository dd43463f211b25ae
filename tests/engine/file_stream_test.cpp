// File streams without sound output: lengths, decoding streams, positions, bad files.
#include "engine_test_util.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct LengthCase {
    const char* file;
    double seconds;
    int rate;
    int channels;
    const char* audio = nullptr;  // the file whose size is the audio data's; the file itself when null
};

}  // namespace

TEST(FileStream, LengthsAgreeWithTheTrueDurations)
{
    EngineReset reset;
    const LengthCase cases[] = {{"tone.mp3", 3.0, 44100, 2},  {"vbr.mp3", 4.0, 44100, 2},   {"mono.mp3", 3.0, 44100, 1},
                                {"rate22k.mp3", 3.0, 22050, 2}, {"steps.mp3", 20.0, 44100, 2}, {"id3_huge.mp3", 3.0, 44100, 2, "tone.mp3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::uint32_t h = BASS_StreamCreateFile(false, fixture(c.file).c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        ASSERT_NE(h, 0u);
        std::uint64_t bytes = BASS_ChannelGetLength(h);
        ASSERT_NE(bytes, kAll64);
        EXPECT_EQ(bytes % (2u * c.channels), 0u);
        EXPECT_NEAR(BASS_ChannelBytes2Seconds(h, bytes), c.seconds, 0.030);
        EXPECT_DOUBLE_EQ(BASS_ChannelBytes2Seconds(h, std::uint64_t(c.rate) * c.channels * 2), 1.0);
        // The file-end position counts the audio data, without the tag in front.
        EXPECT_EQ(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), fileSize(fixture(c.audio ? c.audio : c.file)));
        EXPECT_TRUE(BASS_StreamFree(h));
    }
}

TEST(FileStream, DecodingStretchDeliversMonoFloatsOfTheKnownAmplitude)
{
    EngineReset reset;
    // As the loudness measurement reads it: 100000 bytes from a fifth of the file, which starts
    // in the middle of a frame.
    const std::string path = fixture("steps.mp3");
    const std::uint64_t offset = fileSize(path) / 5;
    const std::uint32_t flags = BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT | BASS_SAMPLE_MONO;
    std::uint32_t h = BASS_StreamCreateFile(false, path.c_str(), offset, 100000, flags);
    ASSERT_NE(h, 0u);
    std::vector<float> samples(12500 + 16, -7.0f);
    ASSERT_EQ(BASS_ChannelGetData(h, samples.data(), 50000), 50000u);
    EXPECT_EQ(samples[12500], -7.0f) << "wrote past the requested length";
    samples.resize(12500);
    // A sine of amplitude 0.8: peak 0.8, RMS 0.8/sqrt(2). The decoder's first frame after the
    // cut lacks the data it borrows from earlier frames and the filter bank starts from
    // zero, so the first few thousand samples may be silent.
    double sum = 0, peak = 0;
    const std::size_t settled = 4096;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        peak = std::max(peak, double(std::fabs(samples[i])));
        if (i >= settled)
            sum += double(samples[i]) * samples[i];
    }
    EXPECT_NEAR(peak, 0.8, 0.05);
    EXPECT_NEAR(std::sqrt(sum / double(samples.size() - settled)), 0.8 / std::sqrt(2.0), 0.04);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
    EXPECT_FALSE(BASS_ChannelPlay(h, false)) << "a decoding stream is never played";
    EXPECT_TRUE(BASS_StreamFree(h));
}

TEST(FileStream, DecodingStreamEndsAtTheEndOfItsRange)
{
    EngineReset reset;
    const std::string path = fixture("tone.mp3");
    // The last 20000 bytes of the file (1.25 s at 128 kbit/s), read to the end.
    std::uint32_t h = BASS_StreamCreateFile(false, path.c_str(), fileSize(path) - 20000, 100000,
                                            BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_SAMPLE_MONO);
    ASSERT_NE(h, 0u);
    std::vector<float> buf(12500);
    std::uint64_t total = 0;
    for (int i = 0; i < 100; ++i) {
        std::uint32_t got = BASS_ChannelGetData(h, buf.data(), 50000);
        ASSERT_NE(got, kAll32);
        if (got == 0)
            break;
        total += got;
    }
    double seconds = double(total) / 4 / 44100;
    EXPECT_NEAR(seconds, 20000.0 / 16000.0, 0.1);  // 128 kbit/s
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelGetData(h, buf.data(), 50000), 0u);
}

// A decoding stream with PRESCAN scans only when its length or a seek is first asked for,
// which may be after it decoded part of its range: the length and the samples after a seek
// are then the same as a stream asked at once.
TEST(FileStream, DecodingStreamScannedLateGivesTheSameLengthAndSamples)
{
    EngineReset reset;
    const std::string path = fixture("steps.mp3");
    const std::uint32_t flags = BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT | BASS_SAMPLE_MONO;
    const std::uint64_t target = 4 * 44100 * 7;  // 7 s of mono floats
    auto samplesAfterSeek = [&](bool decodeFirst, std::uint64_t* length) {
        std::uint32_t h = BASS_StreamCreateFile(false, path.c_str(), 0, 0, flags);
        EXPECT_NE(h, 0u);
        std::vector<float> buf(12500);
        if (decodeFirst) {
            EXPECT_EQ(BASS_ChannelGetData(h, buf.data(), 50000), 50000u);
        }
        *length = BASS_ChannelGetLength(h);
        EXPECT_TRUE(BASS_ChannelSetPosition(h, target));
        EXPECT_EQ(BASS_ChannelGetPosition(h), target);
        EXPECT_EQ(BASS_ChannelGetData(h, buf.data(), 50000), 50000u);
        BASS_StreamFree(h);
        return buf;
    };
    std::uint64_t lateLength = 0, earlyLength = 0;
    const std::vector<float> late = samplesAfterSeek(true, &lateLength);
    const std::vector<float> early = samplesAfterSeek(false, &earlyLength);
    std::uint32_t played = BASS_StreamCreateFile(false, path.c_str(), 0, 0, 0);
    ASSERT_NE(played, 0u);
    EXPECT_EQ(lateLength, earlyLength);
    EXPECT_EQ(lateLength / 4, BASS_ChannelGetLength(played) / 4) << "frames of mono floats vs 16-bit stereo";
    EXPECT_EQ(late, early);
}

TEST(FileStream, PositionIsExactWhileNotPlaying)
{
    EngineReset reset;
    std::uint32_t h = BASS_StreamCreateFile(false, fixture("steps.mp3").c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(BASS_ChannelGetPosition(h), 0u);
    const std::uint64_t target = 441 * 4 * 1234;  // 12.34 s
    EXPECT_TRUE(BASS_ChannelSetPosition(h, target));
    EXPECT_EQ(BASS_ChannelGetPosition(h), target);
    EXPECT_TRUE(BASS_ChannelSetPosition(h, BASS_ChannelGetLength(h)));
    EXPECT_FALSE(BASS_ChannelSetPosition(h, BASS_ChannelGetLength(h) + 4));
    EXPECT_EQ(BASS_ChannelGetPosition(h), BASS_ChannelGetLength(h));
}

// Bad files give handle 0 or a stream that decodes to an end, quickly.
TEST(FileStream, BadFilesGiveNoHandleOrAStreamThatEnds)
{
    EngineReset reset;
    const std::string cases[] = {fixture("empty.mp3"),     fixture("truncated.mp3"), fixture("text.mp3"),
                                 fixture("wav.mp3"),       fixture("noise.mp3"),     fixture("corrupt.mp3"),
                                 fixture("id3_overclaim.mp3"), fixture("does-not-exist.mp3"), std::string(MP3_FIXTURE_DIR)};
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        auto started = std::chrono::steady_clock::now();
        std::uint32_t played = BASS_StreamCreateFile(false, path.c_str(), 0, 0, BASS_STREAM_AUTOFREE);
        if (played) {
            std::uint64_t length = BASS_ChannelGetLength(played);
            ASSERT_NE(length, kAll64);
            EXPECT_LT(BASS_ChannelBytes2Seconds(played, length), 10.0);
            EXPECT_TRUE(BASS_StreamFree(played));
        }
        std::uint32_t decoded = BASS_StreamCreateFile(false, path.c_str(), 0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
        if (decoded) {
            std::vector<float> buf(12500);
            int calls = 0;
            while (BASS_ChannelGetData(decoded, buf.data(), 50000) > 0)
                ASSERT_LT(++calls, 1000) << "the decoding stream does not end";
            EXPECT_TRUE(BASS_StreamFree(decoded));
        }
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 5.0);
    }
    EXPECT_EQ(BASS_StreamCreateFile(false, fixture("empty.mp3").c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(false, fixture("text.mp3").c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(false, nullptr, 0, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(false, fixture("tone.mp3").c_str(), fileSize(fixture("tone.mp3")), 100000, BASS_STREAM_DECODE), 0u)
        << "a range that starts at the end of the file";
}
