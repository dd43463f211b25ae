/*
 * Scales, smooths and rounds loudness figures into integers. Nothing is remembered between calls:
 * the caller keeps the smoothed radio level and the step count for followLevel.
 */
#include "levelling.h"

#include <algorithm>
#include <cmath>

namespace levelling {
namespace {
std::int64_t roundEven(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }
}  // namespace

int outputVolume(int lautstaerke, int lautwert)
{
    // Each product is rounded by itself, halves to even: 51 and 33 give 76 - 50 = 26, not 27.
    const std::int64_t v = roundEven(1.5 * lautstaerke) - roundEven(1.5 * lautwert);
    return static_cast<int>(std::clamp<std::int64_t>(v, 1, 100));
}

std::int64_t stretchValue(std::span<const float> samples)
{
    double sum = 0;
    std::int64_t count = 0;
    for (const float x : samples) {
        const double a = std::fabs(double(x));
        if (a > 0.2) {
            sum += a;
            ++count;
        }
    }
    // The + 1 keeps the division defined when no sample exceeds 0.2.
    return roundEven(sum * 100) / (count + 1);
}

std::uint32_t levelFromWord(std::uint32_t word) { return word / 6000000u; }

std::uint32_t followLevel(std::uint32_t radiopegel, std::uint32_t level, std::int32_t& schritte)
{
    if (level == 0)
        return radiopegel;
    const double l = std::min<std::uint32_t>(level, 200);
    const double p = radiopegel;
    const bool rising = l > p;
    double next = 0;
    if (schritte > 30) {
        next = rising ? p * 0.98 + l * 0.02 : p * 0.99 + l * 0.01;
    } else {
        // Counting from 0, n runs from 1 to 31: the new level's weight shrinks from 0.098 to 0.038
        // when rising, from 0.049 to 0.019 when falling.
        const double n = ++schritte;
        next = rising ? p * (0.9 + 0.002 * n) + l * (0.1 - 0.002 * n)
                      : p * (0.95 + 0.001 * n) + l * (0.05 - 0.001 * n);
    }
    // Small steps round away: late on, 100 following 120 gives 100.4 and stays 100.
    return static_cast<std::uint32_t>(roundEven(next));
}

std::int32_t stationLoudness(std::uint32_t radiopegel)
{
    return static_cast<std::int32_t>(roundEven(radiopegel / 6.5));
}

}  // namespace levelling
