#!/usr/bin/env bash
# Closing the window by its X while the sound server takes the connection and never answers:
# the time from the click to the end of the process, for a reference build and this one in
# turns. The click comes DELAY_MS after the window is mapped: 0 while the engine's start still
# waits for the server (it gives it 3 s), 4000 after the start has given up.
# Then the engine alone (free_hung_bench.cpp, built here against each build's engine): the
# time BASS_Free takes 400 ms after BASS_Init gave up, while the output tries the server again.
#   bash bench/playback/close_hung_server.sh [BUILD_DIR] [REFERENCE_BUILD_DIR] [ROUNDS] [DELAY_MS]
#   (defaults: build, none, 5, 0)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$top" && realpath -m "${1:-build}")
reference=${2:-}
rounds=${3:-5}
delay_ms=${4:-0}
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mp3 >/dev/null
env_file=$(bash "$top/tests/services.sh" start)
# shellcheck disable=SC1090
. "$env_file"
work=$(mktemp -d)
silent=
cleanup() {
  [ -z "$silent" ] || kill "$silent" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A socket that takes connections and never reads them.
/usr/bin/python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM); s.bind(sys.argv[1]); s.listen(64)
time.sleep(1e6)' "$work/native" &
silent=$!
for _ in $(seq 100); do [ -S "$work/native" ] && break; sleep 0.02; done

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# One round: prints the milliseconds from the click to the end of the process. Runs in a
# subshell of its own: a player it leaves is ended here.
close_once() { # binary
  rm -rf "$work/config" "$work/runtime" && mkdir -p "$work/config" && mkdir -m 700 "$work/runtime"
  # A runtime folder of its own: a player left running elsewhere does not take the start over.
  XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config PULSE_SERVER=unix:$work/native "$1" >"$work/player.log" 2>&1 &
  local player=$!
  local id=
  for _ in $(seq 500); do
    id=$(xdotool search --onlyvisible --pid "$player" --name '^MP3-PLAYER$' 2>/dev/null | head -1) || true
    [ -n "$id" ] && break
    sleep 0.01
  done
  [ -n "$id" ] || { echo "no window" >&2; kill "$player"; return 1; }
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  # The messages of the missing server (the mute, the engine's start), shown one after
  # another, are answered first.
  local box shown
  for _ in $(seq 20); do
    shown=0
    for box in $(xdotool search --onlyvisible --pid "$player" 2>/dev/null); do
      [ "$box" = "$id" ] && continue
      shown=1
      xdotool windowfocus "$box" key Return 2>/dev/null || true
    done
    [ $shown = 1 ] || break
    sleep 0.1
  done
  local start
  start=$(now_ms)
  xdotool mousemove --window "$id" 835 14 click 1
  while kill -0 "$player" 2>/dev/null; do
    if [ $(( $(now_ms) - start )) -gt 20000 ]; then
      echo "still running after 20 s" >&2
      kill "$player"
      return 1
    fi
    sleep 0.005
  done
  wait "$player" 2>/dev/null || true
  echo $(( $(now_ms) - start ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

builds=("after=$build/mp3/mp3")
[ -n "$reference" ] && builds=("before=$reference/mp3/mp3" "${builds[@]}")
# Runs `measure NAME PROGRAM` ROUNDS times for each build, the builds in turns, and prints each
# build's times and their median.
in_turns() { # label measure
  local label=$1 measure=$2 entry name
  local -A got=()
  for _ in $(seq "$rounds"); do
    for entry in "${builds[@]}"; do
      got[${entry%%=*}]+="$("$measure" "${entry%%=*}" "${entry#*=}") "
    done
  done
  for entry in "${builds[@]}"; do
    name=${entry%%=*}
    echo "$name: $label, ms: ${got[$name]}(median $(tr ' ' '\n' <<<"${got[$name]}" | grep . | median))"
  done
}
click_once() { close_once "$2"; }
free_once() { PULSE_SERVER=unix:$work/native "$work/free_hung_$1" 1 400; }

in_turns "click to exit" click_once

# The engine's free, each build's engine linked the same way.
for entry in "${builds[@]}"; do
  name=${entry%%=*}
  dir=$(dirname "$(dirname "${entry#*=}")")
  # shellcheck disable=SC2046
  c++ -std=c++20 -O2 -I"$top/engine" "$top/bench/playback/free_hung_bench.cpp" "$dir/engine/libengine.a" \
    "$dir/loaders/libloaders.a" $(pkg-config --libs libmpg123) -pthread -ldl -o "$work/free_hung_$name"
done
in_turns "engine free while trying again" free_once
