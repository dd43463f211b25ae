#!/usr/bin/env bash
# Long playlists handed to a running player and given to a first start (handoff_bench.py):
# this build against a reference build, in turns.
#   bash bench/shell/handoff_bench.sh [build-folder] [reference-build-folder] [rounds]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$top/build}")
reference=${2:-}
rounds=${3:-3}
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mp3 mp3player >/dev/null
. "$(bash "$top/tests/services.sh" start)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A 2-minute song that plays while the lists are taken in.
sox -q -n -r 44100 -c 2 "$work/song.wav" synth 120 sine 440 vol 0.1
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"

builds=("after=$build/mp3/mp3")
[ -n "$reference" ] && builds=("before=$reference/mp3/mp3" "${builds[@]}")
/usr/bin/python3 "$top/bench/shell/handoff_bench.py" "$work/song.mp3" "$rounds" "${builds[@]}"
