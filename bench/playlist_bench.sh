#!/usr/bin/env bash
# Playlist benchmarks on generated folders of MP3 files (hard links to one 3-second MP3):
#  1. "alle" with levelling off on 10,000 files (target: under 1 s);
#  2. "alle" with levelling on on 1,000 files, against merely reading the four 100,000-byte
#     stretches of each file in the same run (target: at most 2 times the reading);
#  3. refilling the file list with a folder of 10,000 files (target: under 200 ms).
# Each is run 5 times as a whole process; the script prints every run's line.
# Usage: bench/playlist_bench.sh [BUILD_DIR]   (default: build; builds what it needs)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$top" && realpath -m "${1:-build}")
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target playlist_bench fixtures >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_folder() { # name count
  mkdir -p "$work/$1"
  for i in $(seq -w 1 "$2"); do ln "$build/fixtures/tone.mp3" "$work/$1/song $i.mp3"; done
}
make_folder ten_thousand 10000
make_folder thousand 1000

bench=$build/bench/playlist/playlist_bench
for mode in "add ten_thousand" "level thousand" "list ten_thousand"; do
  set -- $mode
  echo "== $1 ($2)"
  for run in 1 2 3 4 5; do "$bench" "$1" "$work/$2"; done
done
