// Small helpers shared by the engine tests.
#pragma once

#include "engine.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

inline std::string fixture(const std::string& name) { return std::string(MP3_FIXTURE_DIR "/") + name; }

inline std::uint64_t fileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0;
}

constexpr std::uint64_t kAll64 = ~std::uint64_t{0};
constexpr std::uint32_t kAll32 = ~std::uint32_t{0};

inline double positionSeconds(std::uint32_t h) { return BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h)); }

// Bytes of 16-bit PCM for a time of a played stream.
inline std::uint64_t bytesAt(std::uint32_t h, double seconds)
{
    double perSecond = double(BASS_ChannelGetLength(h)) / BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h));
    auto frameBytes = std::uint64_t(4);  // stereo fixtures
    return std::uint64_t(seconds * perSecond) / frameBytes * frameBytes;
}

// Frees every stream and the output when a test ends, so tests do not leak into each other.
struct EngineReset {
    ~EngineReset() { BASS_Free(); }
};
