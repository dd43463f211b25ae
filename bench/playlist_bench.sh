#!/usr/bin/env bash
# Playlist benchmarks on generated folders of MP3 files:
#  1. "alle" with levelling off on 10,000 files (target: under 1 s);
#  2. "alle" with levelling on on 1,000 files, against merely reading the four 100,000-byte
#     stretches of each file in the same run, with the files' pages evicted from the page
#     cache before each timed pass and then cached (target: at most 2 times the reading);
#  3. refilling the file list with a folder of 10,000 files (target: under 200 ms).
# Cases 1 and 3 do not read the files' contents: their folders are hard links to the 3-second
# fixture. Case 2 reads them: its folder holds 1,000 real copies of a 38-second song (~600 KB
# each, ~600 MB in all), so that every stretch lies inside its file and no two files share
# their pages.
# Each is run 5 times as a whole process; the script prints every run's line.
# Usage: bench/playlist_bench.sh [BUILD_DIR [CASE...]]
#   BUILD_DIR default build (builds what it needs); CASE add, level or list (default: all three)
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
make_copies() { # name count: distinct copies of a 38-second 128 kbit/s song
  local free_kb
  free_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
  if [ "$free_kb" -lt $((2 * 600 * $2)) ]; then
    echo "playlist_bench.sh: not enough free space in $work for $2 copies of a 600 KB song" >&2
    exit 1
  fi
  sox -n -r 44100 -c 2 -b 16 "$work/song.wav" synth 38 pinknoise synth 38 sine mix 220 \
    synth 38 sine amod 0.5 vol 0.8
  lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
  rm "$work/song.wav"
  mkdir -p "$work/$1"
  for i in $(seq -w 1 "$2"); do cp "$work/song.mp3" "$work/$1/song $i.mp3"; done
}
shift $(($# > 0 ? 1 : 0))
cases=${*:-add level list}

bench=$build/bench/playlist/playlist_bench
for mode in $cases; do
  case $mode in
    add | list) folder=ten_thousand; [ -d "$work/$folder" ] || make_folder "$folder" 10000 ;;
    level) folder=thousand; make_copies "$folder" 1000 ;;
    *) echo "playlist_bench.sh: unknown case $mode" >&2; exit 2 ;;
  esac
  echo "== $mode ($folder)"
  for run in 1 2 3 4 5; do "$bench" "$mode" "$work/$folder"; done
done
