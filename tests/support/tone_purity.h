// The purity of a tone in captured sound: everything from 50 Hz to 20 kHz apart from the tone,
// in dB against the tone, from a Blackman-Harris windowed Fourier transform (side lobes below -92 dB).
#pragma once

#include "sink_capture.h"

namespace testsupport {

// Measured over the first 8192 frames of `capture` (0.19 s), which must hold that many; the
// tone is taken as the band of 50 Hz on either side of `toneHz`.
double soundBesideTone(const Capture& capture, int channel, double toneHz);

// The largest difference between neighbouring samples of one channel.
int largestStep(const Capture& capture, int channel);

// The largest jump in radians of the tone's phase from one 10 ms block of `capture` to the
// next (a steady tone keeps its phase; a lost or doubled stretch moves it); blocks below a
// tenth of the capture's loudest are left out.
double largestPhaseStep(const Capture& capture, int channel, double toneHz);

}  // namespace testsupport
