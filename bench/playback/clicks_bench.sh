#!/usr/bin/env bash
# Click sizes of a pause, a resume, a seek and a volume change, heard at the sound server's
# monitor: the engine (bench_response, the calls the window's controls make) of BUILD and of
# REFERENCE_BUILD if given, mpg123 driven through its remote control with the same steps, and
# Audacious through audtool if installed.
# Then where the new volume is heard at a joint between songs of volumes 100 and 32
# (bench_joint, ROUNDS joints; for REFERENCE_BUILD if it has bench_joint too).
# usage: [REFERENCE_BUILD=dir] bash bench/playback/clicks_bench.sh BUILD [ROUNDS]
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-3}
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'kill "${parec:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
env_file=$(bash "$here/tests/services.sh" start)
. "$env_file"

# 20 s: 330 Hz for 10 s, then 660 Hz, at 0.8 of full scale (as the player's tests use).
sox -n -r 44100 -c 2 -b 16 "$work/a.wav" synth 10 sine 330 vol 0.8
sox -n -r 44100 -c 2 -b 16 "$work/b.wav" synth 10 sine 660 vol 0.8
sox "$work/a.wav" "$work/b.wav" "$work/song.wav"
lame --quiet -b 192 "$work/song.wav" "$work/song.mp3"
# One 2 s tone of 500 Hz at 0.5, cut at 1 s: two songs that join sample for sample.
sox -n -r 44100 -c 2 -b 16 "$work/split.wav" synth 2 sine 500 vol 0.5
sox "$work/split.wav" "$work/split1.wav" trim 0 44100s
sox "$work/split.wav" "$work/split2.wav" trim 44100s
lame --quiet -b 128 "$work/split1.wav" "$work/split1.mp3"
lame --quiet -b 128 "$work/split2.wav" "$work/split2.mp3"
own=$(python3 -c 'import math; print(2 * math.pi * 660 / 44100 * 0.8 * 32768)')

capture() { # name command...
  local name=$1; shift
  local analysis=${analysis:-clicks}
  parec --latency-msec=20 -d @DEFAULT_MONITOR@ --format=s16le --rate=44100 --channels=2 --raw > "$work/$name.raw" &
  parec=$!
  sleep 1.5
  "$@" > "$work/$name.out" 2>&1 || true
  sleep 0.5
  kill "$parec"; wait "$parec" 2>/dev/null || true
  parec=
  if [ "$analysis" = joint ]; then
    printf '%s: ' "$name"; python3 "$here/bench/playback/joint_gain.py" "$work/$name.raw"
  else
    printf '%s: ' "$name"; python3 "$here/bench/playback/clicks.py" "$work/$name.raw" "$own"
  fi
  grep -E 'median' "$work/$name.out" | sed 's/^/    /' || true
}

mpg123_steps() {
  mpg123 -R -o pulse --fifo "$work/ctl" > /dev/null 2>&1 &
  local player=$!
  for _ in $(seq 50); do [ -p "$work/ctl" ] && break; sleep 0.1; done
  exec 7> "$work/ctl"
  for _ in $(seq "$rounds"); do
    echo "LOAD $work/song.mp3" >&7; echo "VOLUME 100" >&7; sleep 0.7
    echo "PAUSE" >&7; sleep 0.7
    echo "PAUSE" >&7; sleep 0.7
    echo "JUMP 14s" >&7; sleep 0.7
    echo "VOLUME 25" >&7; sleep 0.7
    echo "STOP" >&7; sleep 0.3
  done
  echo "QUIT" >&7; exec 7>&-
  wait "$player" || true
  rm -f "$work/ctl"
}

# Audacious headless (-H) through audtool, its configuration in the work folder; the same steps.
audacious_steps() {
  HOME="$work/aud" XDG_CONFIG_HOME="$work/aud/config" audacious -H > /dev/null 2>&1 &
  local player=$!
  for _ in $(seq 50); do HOME="$work/aud" audtool version > /dev/null 2>&1 && break; sleep 0.1; done
  aud() { HOME="$work/aud" XDG_CONFIG_HOME="$work/aud/config" audtool "$@"; }
  for _ in $(seq "$rounds"); do
    aud playlist-clear; aud playlist-addurl "$work/song.mp3"; aud set-volume 100; aud playback-play; sleep 0.7
    aud playback-pause; sleep 0.7
    aud playback-play; sleep 0.7
    aud playback-seek 14; sleep 0.7
    aud set-volume 25; sleep 0.7
    aud playback-stop; sleep 0.3
  done
  aud shutdown || true
  wait "$player" || true
}

capture engine "$build/bench/playback/bench_response" "$work/song.mp3" "$rounds"
if [ -n "${REFERENCE_BUILD:-}" ]; then
  capture reference "$REFERENCE_BUILD/bench/playback/bench_response" "$work/song.mp3" "$rounds"
fi
capture mpg123 mpg123_steps
if command -v audtool > /dev/null; then
  capture audacious audacious_steps
fi
analysis=joint capture engine_joint "$build/bench/playback/bench_joint" "$work/split1.mp3" "$work/split2.mp3" "$rounds"
if [ -x "${REFERENCE_BUILD:-}/bench/playback/bench_joint" ]; then
  analysis=joint capture reference_joint "$REFERENCE_BUILD/bench/playback/bench_joint" "$work/split1.mp3" "$work/split2.mp3" "$rounds"
fi
