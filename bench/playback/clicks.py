#!/usr/bin/env python3
"""Click sizes in a capture of the sink's monitor (raw s16le stereo 44.1 kHz).

usage: clicks.py CAPTURE OWN_STEP
Prints the largest step between neighbouring samples (either channel), its ratio to OWN_STEP
(the largest step of the sound itself, e.g. 2*pi*f/44100*amplitude of a sine), and how many
steps exceed 1.2 times OWN_STEP (clicks)."""
import struct
import sys

data = open(sys.argv[1], 'rb').read()
own = float(sys.argv[2])
n = len(data) // 4
samples = struct.unpack('<%dh' % (2 * n), data[:4 * n])
largest = 0
clicks = 0
for ch in (0, 1):
    prev = samples[ch]
    for i in range(2 + ch, 2 * n, 2):
        step = abs(samples[i] - prev)
        prev = samples[i]
        if step > largest:
            largest = step
        if step > 1.2 * own:
            clicks += 1
print('largest step %d (%.2f of the sound\'s own %.0f), steps above 1.2x: %d, %.1f s captured'
      % (largest, largest / own, own, clicks, n / 44100.0))
