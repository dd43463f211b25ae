// Volume formula, loudness of a decoded stretch and the radio level follower.
#include "playback/levelling.h"

#include <gtest/gtest.h>
#include <vector>

using namespace levelling;

TEST(OutputVolume, RoundsHalfToEvenAndClampsToOneToHundred)
{
    struct Case {
        int lautstaerke, lautwert, volume;
    } cases[] = {
        {31, 0, 46},    // 46.5 -> 46
        {33, 0, 50},    // 49.5 -> 50
        {30, 30, 1},    // 45 - 45 = 0 -> 1
        {20, 30, 1},    // 30 - 45 -> 1
        {100, 0, 100},  // 150 -> 100
        {60, 31, 44},   // 90 - 46
        {60, 33, 40},   // 90 - 50
        {50, 20, 45},
        {-1, 0, 1},     // the engine could not tell its volume
    };
    for (const Case& c : cases)
        EXPECT_EQ(outputVolume(c.lautstaerke, c.lautwert), c.volume) << c.lautstaerke << " / " << c.lautwert;
}

TEST(StretchValue, MeanOfLoudSamplesTimesHundredOverCountPlusOne)
{
    struct Case {
        std::vector<float> samples;
        std::int64_t value;
    } cases[] = {
        {{}, 0},
        {{0.1f, -0.19f, 0.15f}, 0},               // nothing above 0.2
        {{0.5f, -0.5f, 0.1f, 0.3f}, 32},           // 130 div 4
        {{1.0f, -1.0f, 1.0f, -1.0f}, 80},          // 400 div 5
        {std::vector<float>(12500, 0.5f), 49},     // 625000 div 12501
    };
    for (const Case& c : cases)
        EXPECT_EQ(stretchValue(c.samples), c.value) << c.samples.size() << " samples";
}

TEST(RadioFollower, LevelWordIsDividedBySixMillion)
{
    EXPECT_EQ(levelFromWord(0), 0u);
    EXPECT_EQ(levelFromWord(5999999), 0u);
    EXPECT_EQ(levelFromWord(32768u << 16), 357u);   // right channel at full scale
    EXPECT_EQ(levelFromWord(0xFFFFFFFFu), 715u);    // the engine's failure value
}

TEST(RadioFollower, FirstStepsWarmUpThenSettle)
{
    struct Step {
        std::uint32_t pegel, level;
        std::int32_t schritte;
        std::uint32_t nextPegel;
        std::int32_t nextSchritte;
    } steps[] = {
        {0, 100, 0, 10, 1},      // 0 * 0.902 + 100 * 0.098 = 9.8
        {10, 100, 1, 19, 2},     // 10 * 0.904 + 100 * 0.096 = 18.64
        {0, 357, 0, 20, 1},      // level capped at 200: 19.6
        {100, 50, 0, 98, 1},     // falling: 100 * 0.951 + 50 * 0.049 = 97.55
        {100, 50, 29, 99, 30},   // falling, n = 30: 100 * 0.98 + 50 * 0.02
        {100, 0, 5, 100, 5},     // silence changes nothing, not even the count
        {100, 200, 31, 102, 31}, // settled, rising: 98 + 4
        {100, 50, 31, 100, 31},  // settled, falling: 99 + 0.5 = 99.5, ties to even
        {150, 20, 40, 149, 40},  // settled, falling: 148.5 + 0.2 = 148.7
    };
    for (const Step& s : steps) {
        std::int32_t schritte = s.schritte;
        EXPECT_EQ(followLevel(s.pegel, s.level, schritte), s.nextPegel) << s.pegel << " <- " << s.level << " @" << s.schritte;
        EXPECT_EQ(schritte, s.nextSchritte);
    }
}

TEST(RadioFollower, StationLoudnessIsLevelOverSixPointFive)
{
    EXPECT_EQ(stationLoudness(0), 0);
    EXPECT_EQ(stationLoudness(13), 2);
    EXPECT_EQ(stationLoudness(200), 31);
    EXPECT_EQ(stationLoudness(100), 15);   // 15.38
}
