#!/usr/bin/env bash
# Whole-process benchmarks of the player against references measured in the same run:
#   1. start-up to the first painted window and exit: bench_mp3_window vs bench_empty_window
#      (hyperfine, X server of the test services); target ratio <= 1.5
#   2. peak memory (max RSS) while playing a song for 5 s; target < 45 MB
#   3. CPU time (user + sys) of playing 30 s: the player vs `mpg123 -o pulse`; target ratio <= 1.5
# usage: bash bench/playback/bench.sh BUILD_DIR   (builds what it needs, starts the test services)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$top" -B "${1:?build dir}" -G Ninja >/dev/null
build=$(cd "$1" && pwd)
cmake --build "$build" --target bench_mp3_window bench_empty_window >/dev/null
# shellcheck disable=SC1090
. "$(bash "$top/tests/services.sh" start)"
player=$build/bench/playback/bench_mp3_window
reference=$build/bench/playback/bench_empty_window
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config HOME=$work
mkdir -p "$XDG_CONFIG_HOME"
export QT_QPA_PLATFORM=xcb

sox -n -r 44100 -c 2 -b 16 "$work/song.wav" synth 30 sine 440 vol 0.5
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
rm "$work/song.wav"

echo "== start-up to first paint and exit"
hyperfine -N --warmup 3 --runs 30 --export-json "$work/startup.json" "$reference" "$player" >/dev/null
python3 - "$work/startup.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
ref, mp3 = r[0]["mean"], r[1]["mean"]
print(f"empty window {ref*1000:.1f} ms, player {mp3*1000:.1f} ms, ratio {mp3/ref:.2f} (target <= 1.5)")
PY

cpu() { # command... -> "user+sys seconds max-rss-kB"
  /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null 2>&1
  awk '{ printf "%.2f %d\n", $1 + $2, $3 }' "$work/time"
}

echo "== peak memory while playing a song for 5 s"
read -r _ rss < <(MP3_BENCH_PLAY=$work/song.mp3 MP3_BENCH_SECONDS=5 cpu "$player")
read -r _ rss_ref < <(cpu "$reference")
echo "player max RSS $((rss / 1024)) MB (target < 45 MB); empty window $((rss_ref / 1024)) MB"

echo "== CPU time of playing 30 s"
read -r cpu_mp3 _ < <(MP3_BENCH_PLAY=$work/song.mp3 MP3_BENCH_SECONDS=30 cpu "$player")
read -r cpu_ref _ < <(cpu mpg123 -q -o pulse "$work/song.mp3")
python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print(f'player {a:.2f} s, mpg123 {b:.2f} s, ratio {a/b:.2f} (target <= 1.5)')" "$cpu_mp3" "$cpu_ref"
