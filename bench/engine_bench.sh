#!/usr/bin/env bash
# Engine benchmarks, whole processes on one 5-minute MP3 in one run:
#  1. decoding the whole file: engine_decode_bench (decoding stream, float) vs `mpg123 -t`;
#  2. CPU time (user + system) of playing 30 s through the sound server:
#     engine_play_bench vs `mpg123 -o pulse`.
# Usage: bench/engine_bench.sh [BUILD_DIR]   (default: build; builds the two programs)
# Starts the test services (tests/services.sh) when they are not running.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$top" && realpath -m "${1:-build}")
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target engine_decode_bench engine_play_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
env_file=$(bash "$top/tests/services.sh" start)
# shellcheck disable=SC1090
. "$env_file"

# The fixture: 5 minutes of 44.1 kHz stereo at 192 kbit/s, a sweep and pink noise.
fixture=$work/five-minutes.mp3
sox -n -r 44100 -c 2 -b 16 "$work/five.wav" synth 300 sine 100-4000 pinknoise vol 0.4
lame --quiet -b 192 "$work/five.wav" "$fixture"
rm "$work/five.wav"

echo "== decoding the 5-minute file"
hyperfine --warmup 2 --runs 10 --export-csv "$work/decode.csv" \
  "mpg123 -q -t $fixture" "$build/bench/engine_decode_bench $fixture" >&2
mpg123_s=$(awk -F, 'NR == 2 { print $2 }' "$work/decode.csv")
engine_s=$(awk -F, 'NR == 3 { print $2 }' "$work/decode.csv")
awk -v m="$mpg123_s" -v e="$engine_s" 'BEGIN { printf "mpg123 -t %.3f s, engine %.3f s, engine speed / mpg123 speed = %.2f (target >= 0.95)\n", m, e, m / e }'

echo "== playing 30 s through the sound server (CPU time, user + system)"
cpu() { # command... -> seconds of user + system time
  local TIMEFORMAT='%U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }'
}
frames=$(( (30 * 44100 + 1151) / 1152 ))  # MPEG frames in 30 s
mpg123_cpu=$(cpu mpg123 -q -o pulse -n "$frames" "$fixture")
engine_cpu=$(cpu "$build/bench/engine_play_bench" "$fixture" 30)
awk -v m="$mpg123_cpu" -v e="$engine_cpu" 'BEGIN { printf "mpg123 -o pulse %.3f s, engine %.3f s, engine / mpg123 = %.2f (target <= 1.2)\n", m, e, e / m }'
