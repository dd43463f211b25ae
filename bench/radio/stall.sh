#!/usr/bin/env bash
# Window stall benchmark: the longest time a media-control property read waits for the
# player's window thread while a dead station (accepts, never answers) connects and the
# watchdog reconnects it, against the same reads of the idle player, in turns.
# usage: bash bench/radio/stall.sh [BUILD_DIR] [PAIRS]   (default: build, 3)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$top" && realpath -m "${1:-build}")
pairs=${2:-3}
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mp3 >/dev/null
env_file=$(bash "$top/tests/services.sh" start)
# shellcheck disable=SC1090
. "$env_file"
echo "== window thread's longest stall: idle 10 s vs dead station 25 s (connect, give up, reconnect twice)"
/usr/bin/python3 "$top/bench/radio/window_stall.py" "$build/mp3/mp3" 10 25 "$pairs"
