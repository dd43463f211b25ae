#!/usr/bin/python3
"""Sound beside a tone: all sound from 50 Hz to 20 kHz apart from the tone (+-50 Hz), in dB
against the tone, from Blackman-Harris windowed Fourier transforms of 8192 frames over the steady middle
of the sound. Prints the median and the best of the windows, per channel the worse.
usage: tone_purity.py FILE TONE_HZ   (FILE: raw s16le stereo at 44.1 kHz, or a .wav)"""
import sys
import wave

import numpy as np

RATE, FRAMES, BAND = 44100, 8192, 50.0


def load(path):
    if path.endswith(".wav"):
        with wave.open(path) as w:
            assert w.getframerate() == RATE and w.getsampwidth() == 2
            data, channels = w.readframes(w.getnframes()), w.getnchannels()
    else:
        data, channels = open(path, "rb").read(), 2
    samples = np.frombuffer(data, dtype="<i2").astype(np.float64)
    return samples.reshape(-1, channels)


def beside(x, tone):
    power = np.abs(np.fft.rfft(x * window)) ** 2
    f = np.fft.rfftfreq(FRAMES, 1.0 / RATE)
    in_tone = np.abs(f - tone) <= BAND
    rest = ~in_tone & (f >= 50) & (f <= 20000)
    return 10 * np.log10(power[rest].sum() / power[in_tone].sum())


n = np.arange(FRAMES) * 2 * np.pi / FRAMES
window = 0.35875 - 0.48829 * np.cos(n) + 0.14128 * np.cos(2 * n) - 0.01168 * np.cos(3 * n)

sound = load(sys.argv[1])
tone = float(sys.argv[2])
loud = np.nonzero(np.abs(sound).max(axis=1) > 1000)[0]
if len(loud) < 4 * FRAMES:
    sys.exit("no tone in " + sys.argv[1])
# The steady middle: a quarter second in from where the tone starts and stops.
first, last = loud[0] + RATE // 4, loud[-1] - RATE // 4
starts = range(first, last - FRAMES, FRAMES)
worst_median, worst_best = -1e9, -1e9
for ch in range(sound.shape[1]):
    values = [beside(sound[s:s + FRAMES, ch], tone) for s in starts]
    worst_median = max(worst_median, float(np.median(values)))
    worst_best = max(worst_best, min(values))
print(f"{worst_median:.1f} {worst_best:.1f} {len(starts)}")
