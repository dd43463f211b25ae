#!/usr/bin/env python3
"""Where the new volume is heard at a joint, in a capture of the sink's monitor (raw s16le
stereo 44.1 kHz) of bench_joint playing two halves of one 500 Hz tone (1 s each).

usage: joint_gain.py CAPTURE
Each round is a stretch of sound between silences. Its joint lies one second after the tone's
start (the tone begins at phase 0; its start is taken from a zero crossing). The tone's
amplitude (from each sample and the slope through it) in 0.5 ms windows gives the moment it
passes half way from the old level (0.3-0.6 s before the joint) to the new one (0.1-0.3 s
after): printed in ms against the joint (negative: early), with the largest sample step within
5 ms of that moment against the tone's own step at the louder level, and each joint's moment."""
import math
import statistics
import struct
import sys

RATE = 44100
HZ = 500
W = 2 * math.pi * HZ / RATE
data = open(sys.argv[1], 'rb').read()
n = len(data) // 4
left = struct.unpack('<%dh' % (2 * n), data[:4 * n])[0::2]


def amp(i):
    slope = (left[i + 1] - left[i - 1]) / (2 * math.sin(W))
    return math.hypot(left[i], slope)


def level(a, b):
    a, b = max(1, int(a)), min(n - 1, int(b))
    return sum(amp(i) for i in range(a, b)) / max(1, b - a)


# stretches of sound: runs with no 100 ms of |x| < 64
rounds, i = [], 0
while i < n:
    while i < n and abs(left[i]) < 64:
        i += 1
    if i >= n:
        break
    start, quiet = i, 0
    while i < n and quiet < RATE // 10:
        quiet = quiet + 1 if abs(left[i]) < 64 else 0
        i += 1
    if i - start > RATE:  # a whole round, not a scrap at the capture's edge
        rounds.append(start)

period = RATE / HZ
offsets, steps = [], []
for onset in rounds:
    j = onset + 1000
    while j + 1 < n and not (left[j] < 0 <= left[j + 1]):
        j += 1
    crossing = j + (-left[j]) / (left[j + 1] - left[j])
    start = crossing - round((crossing - onset) / period) * period
    joint = start + RATE
    if joint + 0.3 * RATE >= n:
        continue
    old, new = level(joint - 0.6 * RATE, joint - 0.3 * RATE), level(joint + 0.1 * RATE, joint + 0.3 * RATE)
    mid, win = (old + new) / 2, int(RATE / 2000)
    at = None
    for k in range(int(joint - 0.5 * RATE), int(joint + 0.2 * RATE), win):
        a = level(k, k + win)
        if (new < old and a < mid) or (new > old and a > mid):
            at = k + win / 2
            break
    if at is None:
        continue
    lo, hi = int(at - 0.005 * RATE), int(at + 0.005 * RATE)
    step = max(abs(left[k + 1] - left[k]) for k in range(lo, hi))
    offsets.append((at - joint) / RATE * 1000)
    steps.append(step / (W * max(old, new)))
if not offsets:
    print('no joint found')
    sys.exit(1)
print('new volume heard %+.1f ms from the joint (median; %+.1f to %+.1f), step there / the tone\'s own: '
      'median %.2f, largest %.2f (%d joints)' % (statistics.median(offsets), min(offsets), max(offsets),
                                                 statistics.median(steps), max(steps), len(offsets)))
print('    each joint (ms): ' + ' '.join('%+.1f' % o for o in offsets))
