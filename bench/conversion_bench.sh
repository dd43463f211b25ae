#!/usr/bin/env bash
# Sample-rate conversion, whole processes in one run:
#  1. purity of two tones encoded as MP3 at other rates than the output's 44.1 kHz, heard at
#     the null sink's monitor (parec): engine_play_bench against `mpg123 -o pulse` (the sound
#     server resamples for it), and sox's very-high-quality resampler on the decoded file;
#     all sound from 50 Hz to 20 kHz beside the tone, in dB against it (tone_purity.py);
#  2. CPU time (user + system) of playing 60 s of a 48 kHz file against the same music at
#     44.1 kHz, both with engine_play_bench; target: at most 1.2.
# Usage: bench/conversion_bench.sh [BUILD_DIR]   (default: build; builds what it needs)
# Starts the test services (tests/services.sh) when they are not running.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$top" && realpath -m "${1:-build}")
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target engine_play_bench >/dev/null
player=$build/bench/engine_play_bench
purity="/usr/bin/python3 $top/bench/tone_purity.py"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
env_file=$(bash "$top/tests/services.sh" start)
# shellcheck disable=SC1090
. "$env_file"

tone() { # name seconds rate channels freq lame-args...
  local name=$1 secs=$2 rate=$3 ch=$4 freq=$5; shift 5
  sox -n -r "$rate" -c "$ch" -b 16 "$work/$name.wav" synth "$secs" sine "$freq" vol 0.5
  lame --quiet "$@" "$work/$name.wav" "$work/$name.mp3"
}
# Records the sink's monitor while a command plays: heard COMMAND... > RAW
heard() {
  parec -d @DEFAULT_MONITOR@ --format=s16le --rate=44100 --channels=2 --raw &
  local recorder=$!
  sleep 0.5
  "$@" >/dev/null 2>&1
  sleep 0.3
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
}

echo "== purity: sound beside the tone, dB against it (median and best of 0.19 s windows)"
tone t22 5 22050 1 8000 -b 64 -m m
tone t48 5 48000 2 15000 -b 192
printf '| file | engine | mpg123 -o pulse | sox rate -v |\n|---|---|---|---|\n'
for case in "t22 8000 8 kHz tone, 22.05 kHz mono, 64 kbit/s" "t48 15000 15 kHz tone, 48 kHz stereo, 192 kbit/s"; do
  read -r name freq label <<<"$case"
  heard "$player" "$work/$name.mp3" 6 >"$work/$name.engine.raw"
  heard mpg123 -q -o pulse "$work/$name.mp3" >"$work/$name.mpg123.raw"
  mpg123 -q -w "$work/$name.dec.wav" "$work/$name.mp3"
  sox "$work/$name.dec.wav" -c 2 "$work/$name.sox.wav" rate -v 44100
  printf '| %s | %s | %s | %s |\n' "$label" \
    "$($purity "$work/$name.engine.raw" "$freq")" "$($purity "$work/$name.mpg123.raw" "$freq")" \
    "$($purity "$work/$name.sox.wav" "$freq")"
done

echo "== CPU time of playing 60 s (user + system): 48 kHz against 44.1 kHz"
cpu() { # command... -> seconds of user + system time
  local TIMEFORMAT='%U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }'
}
for rate in 44100 48000; do
  sox -n -r "$rate" -c 2 -b 16 "$work/music$rate.wav" synth 61 sine 100-4000 pinknoise vol 0.4
  lame --quiet -b 192 "$work/music$rate.wav" "$work/music$rate.mp3"
  rm "$work/music$rate.wav"
done
# Rounds in turns, so that load from elsewhere on the machine falls on both sides; the ratio
# of the medians counts.
rounds=${MP3_BENCH_ROUNDS:-3}
for round in $(seq "$rounds"); do
  c44=$(cpu "$player" "$work/music44100.mp3" 60)
  c48=$(cpu "$player" "$work/music48000.mp3" 60)
  echo "$c44 $c48" >>"$work/cpu.txt"
  awk -v a="$c44" -v b="$c48" -v r="$round" 'BEGIN { printf "round %d: 44.1 kHz %.3f s, 48 kHz %.3f s, 48 / 44.1 = %.2f\n", r, a, b, b / a }'
done
/usr/bin/python3 - "$work/cpu.txt" <<'PY'
import statistics, sys
rows = [tuple(map(float, line.split())) for line in open(sys.argv[1])]
a, b = statistics.median(r[0] for r in rows), statistics.median(r[1] for r in rows)
print(f"medians: 44.1 kHz {a:.3f} s, 48 kHz {b:.3f} s, 48 / 44.1 = {b / a:.2f} (target <= 1.2)")
PY
