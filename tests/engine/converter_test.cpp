// The rate converter on its own: frame counts, start points after a reset, channel layouts.
#include "converter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

struct RateCase {
    int inRate;
    int channels;
};

// Noise: every frequency at once, so that any filter difference shows.
std::vector<float> noise(std::size_t frames, int channels)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    std::vector<float> out(frames * std::size_t(channels));
    for (auto& s : out)
        s = sample(random);
    return out;
}

// Converts `frames` frames from `first` on in chunks of odd sizes, priming with the frames
// before `first` as a stream does after a seek, and drains at the end.
std::vector<float> convertFrom(Converter& converter, const std::vector<float>& in, std::size_t first)
{
    const auto channels = std::size_t(converter.inChannels());
    const std::size_t frames = in.size() / channels;
    converter.reset();
    const std::size_t history = converter.historyFrames(first);
    converter.prime(in.data() + (first - history) * channels, history);
    std::vector<float> out;
    for (std::size_t at = first; at < frames;) {
        std::size_t n = std::min<std::size_t>(777, frames - at);
        converter.process(in.data() + at * channels, n, out);
        at += n;
    }
    converter.drain(out);
    return out;
}

}  // namespace

TEST(Converter, StartPointAfterResetGivesTheFramesOfAnUninterruptedConversion)
{
    const RateCase cases[] = {{48000, 2}, {22050, 1}, {32000, 2}, {96000, 2}, {8000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inRate << " Hz, " << c.channels << " channels");
        Converter converter;
        converter.setFormat(c.inRate, c.channels, 44100);
        const std::size_t frames = std::size_t(c.inRate);  // one second
        const auto in = noise(frames, c.channels);
        const auto whole = convertFrom(converter, in, 0);
        // Every output frame is accounted for: positions count source frames from it.
        EXPECT_EQ(whole.size() / 2, frames * 44100 / std::size_t(c.inRate));

        // A start point in the middle, at a frame whose output time is a whole output frame,
        // after the converter held other material (which must not be heard again).
        const std::size_t first = std::size_t(c.inRate) / 10 * 3;  // 0.3 s
        const std::size_t outFirst = first * 44100 / std::size_t(c.inRate);
        ASSERT_GT(converter.historyFrames(first), 0u);
        std::vector<float> scratch;
        converter.process(in.data() + 1000 * std::size_t(c.channels), 5000, scratch);
        const auto part = convertFrom(converter, in, first);
        ASSERT_EQ(part.size() / 2, whole.size() / 2 - outFirst);
        double worst = 0;
        for (std::size_t i = 0; i < part.size(); ++i)
            worst = std::max(worst, double(std::fabs(part[i] - whole[outFirst * 2 + i])));
        EXPECT_LT(worst, 1e-4) << "first frames after the start point differ";
        if (c.channels == 1) {
            for (std::size_t i = 0; i < part.size(); i += 2)
                ASSERT_EQ(part[i], part[i + 1]) << "mono reaches both sides alike";
        }
    }
}

TEST(Converter, EqualRatesCopyTheFirstTwoChannelsOrDoubleMono)
{
    const std::vector<float> mono = {0.1f, -0.2f, 0.3f};
    const std::vector<float> stereo = {0.1f, -0.1f, 0.2f, -0.2f};
    const std::vector<float> four = {0.1f, -0.1f, 9, 9, 0.2f, -0.2f, 9, 9};
    struct Case {
        const std::vector<float>& in;
        int channels;
        std::vector<float> expected;
    };
    const Case cases[] = {{mono, 1, {0.1f, 0.1f, -0.2f, -0.2f, 0.3f, 0.3f}},
                          {stereo, 2, stereo},
                          {four, 4, stereo}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        Converter converter;
        converter.setFormat(44100, c.channels, 44100);
        EXPECT_EQ(converter.historyFrames(100000), 0u);
        std::vector<float> out;
        converter.process(c.in.data(), c.in.size() / std::size_t(c.channels), out);
        converter.drain(out);
        EXPECT_EQ(out, c.expected);
    }
}
