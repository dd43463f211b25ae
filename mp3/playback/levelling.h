// Arithmetic of the volume and loudness levelling, free of the window and the engine.
#pragma once

#include <cstdint>
#include <span>

namespace levelling {

// Engine output volume from the slider value and the loudness value: 1..100.
int outputVolume(int lautstaerke, int lautwert);

// Loudness of one decoded stretch: (sum of |x| over samples with |x| > 0.2, times 100,
// rounded) div (their count + 1).
std::int64_t stretchValue(std::span<const float> samples);

// Level L from the engine's level word: the word div 6000000.
std::uint32_t levelFromWord(std::uint32_t word);

// One step of the radio level follower. schritte counts the samples taken (up to 31) and
// is advanced here; returns the new smoothed level. L = 0 leaves the level as it is.
std::uint32_t followLevel(std::uint32_t radiopegel, std::uint32_t level, std::int32_t& schritte);

// Loudness value of a station from its smoothed level: round(radiopegel / 6.5).
std::int32_t stationLoudness(std::uint32_t radiopegel);

}  // namespace levelling
