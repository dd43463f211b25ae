/*
 * Judges how clean and unbroken a captured tone is, in three independent ways: by the power of its
 * spectrum outside the tone, by jumps between neighbouring samples, and by jumps of the tone's
 * phase. Each function picks one channel out of the interleaved samples and keeps no state between
 * calls.
 */
#include "tone_purity.h"

#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace testsupport {

namespace {

// The transform needs a power of two. At 44100 Hz this gives bins of about 5.4 Hz, so the tone
// band reaches some 9 bins to either side, wide enough for the window's main lobe of 4.
constexpr std::size_t kFrames = 8192;
constexpr double kToneBandHz = 50;

void fft(std::vector<std::complex<double>>& x)
{
    const std::size_t n = x.size();
    // Puts the input in bit-reversed order, with j counting up from the top bit. For n = 8, j runs
    // 4, 2, 6, 1, 5, 3, 7; the test i < j swaps each pair once instead of twice.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    // Each pass joins neighbouring transforms of half the length in place, until one of length n
    // remains.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const auto turn = std::polar(1.0, -2 * std::numbers::pi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < len / 2; ++k, w *= turn) {
                auto a = x[i + k], b = x[i + k + len / 2] * w;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
            }
        }
    }
}

}  // namespace

double soundBesideTone(const Capture& capture, int channel, double toneHz)
{
    if (capture.frames() < kFrames)
        return NAN;
    std::vector<std::complex<double>> x(kFrames);
    const double a[] = {0.35875, 0.48829, 0.14128, 0.01168};
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double t = 2 * std::numbers::pi * double(i) / double(kFrames);
        // The weight is 0.00006 at the first frame and 1 in the middle, so the cut ends of the
        // tone do not spread over the spectrum.
        const double window = a[0] - a[1] * std::cos(t) + a[2] * std::cos(2 * t) - a[3] * std::cos(3 * t);
        x[i] = window * capture.samples()[i * Capture::channels + std::size_t(channel)];
    }
    fft(x);
    double tone = 0, beside = 0;
    const double binHz = double(Capture::rate) / double(kFrames);
    // Real input has a mirrored spectrum, so the upper half would add nothing.
    for (std::size_t k = 0; k <= kFrames / 2; ++k) {
        const double f = double(k) * binHz;
        const double power = std::norm(x[k]);
        if (std::fabs(f - toneHz) <= kToneBandHz)
            tone += power;
        else if (f >= 50 && f <= 20000)
            beside += power;
    }
    // Only the ratio counts, so the transform needs no scaling; a thousandth of the tone's power
    // gives -30 dB.
    return 10 * std::log10(beside / tone);
}

int largestStep(const Capture& capture, int channel)
{
    int largest = 0;
    const auto& s = capture.samples();
    for (std::size_t i = Capture::channels; i < s.size(); i += Capture::channels) {
        const std::size_t at = i + std::size_t(channel);
        largest = std::max(largest, std::abs(int(s[at]) - int(s[at - Capture::channels])));
    }
    return largest;
}

double largestPhaseStep(const Capture& capture, int channel, double toneHz)
{
    const std::size_t block = Capture::rate / 100;
    const auto& s = capture.samples();
    struct Phase {
        double angle, amplitude;
    };
    std::vector<Phase> phases;
    double loudest = 0;
    for (std::size_t start = 0; start + block <= capture.frames(); start += block) {
        double re = 0, im = 0;
        for (std::size_t f = start; f < start + block; ++f) {
            // The angle uses the frame number within the whole capture, not within the block, so a
            // steady tone shows the same phase in each block. At 1000 Hz, 11 lost frames shift it
            // by about 1.57.
            const double w = 2 * std::numbers::pi * toneHz * double(f) / Capture::rate;
            const double x = s[f * Capture::channels + std::size_t(channel)];
            re += x * std::cos(w);
            im -= x * std::sin(w);
        }
        phases.push_back({std::atan2(im, re), std::hypot(re, im)});
        loudest = std::max(loudest, phases.back().amplitude);
    }
    double largest = 0;
    for (std::size_t i = 1; i < phases.size(); ++i) {
        // Blocks this quiet have a phase made mostly of noise.
        if (phases[i].amplitude < loudest / 10 || phases[i - 1].amplitude < loudest / 10)
            continue;
        // Takes the short way round the circle: from 3.1 to -3.1 is a step of about 0.08, not 6.2.
        const double step = std::remainder(phases[i].angle - phases[i - 1].angle, 2 * std::numbers::pi);
        largest = std::max(largest, std::fabs(step));
    }
    return largest;
}

}  // namespace testsupport
