#!/usr/bin/env bash
# The media control while a station's titles change: time from a new title to the player's
# PropertiesChanged, and the times of property reads while a title comes after every byte of
# audio, for a reference build and this one in turns (title_flood.py).
#   bash bench/shell/title_flood.sh [BUILD_DIR] [REFERENCE_BUILD_DIR] [ROUNDS]
#   (defaults: build, none, 3)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$top" && realpath -m "${1:-build}")
reference=${2:-}
rounds=${3:-3}
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mp3 fixtures >/dev/null
env_file=$(bash "$top/tests/services.sh" start)
# shellcheck disable=SC1090
. "$env_file"
builds=("after=$build/mp3/mp3")
[ -n "$reference" ] && builds=("before=$reference/mp3/mp3" "${builds[@]}")
/usr/bin/python3 "$top/bench/shell/title_flood.py" "$build/fixtures/steps.mp3" "$rounds" "${builds[@]}"
