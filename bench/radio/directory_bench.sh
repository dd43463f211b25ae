#!/usr/bin/env bash
# Station directory benchmarks against the stand-in directory on 127.0.0.1 (directory_stand_in.py):
#  1. Enter in the search field to the results painted, against curl fetching the same answer
#     (bench_directory_search; goal: at most 1.2 x curl's time + one frame);
#  2. start-up and idle memory against a reference build without the directory, and after the
#     directory is used (directory_memory.py);
#  3. the window thread's longest stall while the directory answers badly (directory_stall.py).
# The players run under the test services' X server and sound server, on a session bus of
# their own.
# usage: bash bench/radio/directory_bench.sh BUILD_DIR REFERENCE_BUILD_DIR [RUNS] [ROUNDS] [SECONDS]
#   (defaults: 30 runs, 3 rounds, 10 s a mode)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$top" && realpath -m "$1")
reference=$(realpath -m "$2")
runs=${3:-30} rounds=${4:-3} seconds=${5:-10}
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mp3 mp3player bench_directory_search >/dev/null
[ -x "$reference/mp3/mp3" ] || { echo "no reference player in $reference/mp3/mp3" >&2; exit 2; }

work=$(mktemp -d)
stand_in=
cleanup() {
  [ -z "$stand_in" ] || kill "$stand_in" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
env_file=$(bash "$top/tests/services.sh" start)
# shellcheck disable=SC1090
. "$env_file"
export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config HOME=$work

/usr/bin/python3 "$top/bench/radio/directory_stand_in.py" "$work/port" &
stand_in=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
echo "== Enter to results painted vs curl fetching the same answer"
"$build/bench/radio/bench_directory_search" "http://127.0.0.1:$(cat "$work/port")" "$runs" 2>/dev/null

echo "== memory: start-up and idle against the reference, and after a search"
dbus-run-session -- /usr/bin/python3 "$top/bench/radio/directory_memory.py" "$build/mp3/mp3" "$reference/mp3/mp3" "$rounds" 2>/dev/null
echo "== window thread's longest stall while the directory answers badly, $seconds s a mode"
dbus-run-session -- /usr/bin/python3 "$top/bench/radio/directory_stall.py" "$build/mp3/mp3" "$seconds" 2>/dev/null
