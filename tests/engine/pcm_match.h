// Where a piece of captured sound lies in a file's decoded PCM: for checks that what is heard
// goes on at a given frame of the file.
#pragma once

#include "engine_test_util.h"
#include "sink_capture.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The file decoded whole: interleaved 16-bit stereo at its own rate.
inline std::vector<std::int16_t> decodeAll(const std::string& path)
{
    const std::uint32_t h = BASS_StreamCreateFile(false, path.c_str(), 0, 0, BASS_STREAM_DECODE);
    std::vector<std::int16_t> pcm;
    std::vector<std::int16_t> chunk(8192);
    while (h) {
        const std::uint32_t got = BASS_ChannelGetData(h, chunk.data(), std::uint32_t(chunk.size() * 2));
        if (got == 0 || got == kAll32)
            break;
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + got / 2);
    }
    BASS_StreamFree(h);
    return pcm;
}

// The frame of `reference` where `piece` of `heard` (left channel, frames [at, at + length))
// matches best; -1 for none.
inline long long findIn(const std::vector<std::int16_t>& reference, const testsupport::Capture& heard, std::size_t at, std::size_t length)
{
    long long best = -1;
    double bestScore = 0;
    const std::size_t frames = reference.size() / 2;
    const auto& samples = heard.samples();
    if ((at + length) * 2 > samples.size())
        return -1;
    for (std::size_t r = 0; r + length < frames; ++r) {
        double score = 0;
        for (std::size_t i = 0; i < length; ++i)
            score += double(reference[2 * (r + i)]) * double(samples[2 * (at + i)]);
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<long long>(r);
        }
    }
    return best;
}

// A file played, paused (a quiet run of over 50 ms) and resumed, as heard: the file's frame
// heard last before the pause and the first after it, each found past the 5 ms fades.
struct ResumeHeard {
    bool paused = false;  // a quiet run between two stretches of sound
    bool found = false;   // both sides found in the file
    long long stoppedAt = -1;
    long long resumedAt = -1;
};

inline ResumeHeard resumeHeard(const std::vector<std::int16_t>& reference, const testsupport::Capture& heard)
{
    constexpr std::size_t rate = testsupport::Capture::rate;
    const auto& samples = heard.samples();
    const auto start = std::size_t(std::max(0.0, heard.firstSound(1)) * rate);
    std::size_t stopped = start, resumed = 0;
    for (std::size_t i = start; i < heard.frames(); ++i) {
        if (samples[2 * i] != 0 || samples[2 * i + 1] != 0) {
            if (i - stopped > rate / 20) {
                resumed = i;
                break;
            }
            stopped = i;
        }
    }
    ResumeHeard result;
    const std::size_t piece = 400, fade = std::size_t(0.012 * rate);  // past the fades
    result.paused = resumed > stopped && stopped > start + fade + piece;
    if (!result.paused)
        return result;
    const long long before = findIn(reference, heard, stopped - fade - piece, piece);
    const long long after = findIn(reference, heard, resumed + fade, piece);
    result.found = before >= 0 && after >= 0;
    result.stoppedAt = before + static_cast<long long>(fade + piece);  // the last frame heard
    result.resumedAt = after - static_cast<long long>(fade);           // the first after the pause
    return result;
}
