#!/usr/bin/env bash
# Second start of the player against a bare Qt program that connects to a local socket,
# timed by hyperfine in the same run. The second start hands a .xpl argument over (the
# running player raises its window and acknowledges) and ends.
#   bash bench/shell/bench.sh [build-folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mp3 mp3player local_socket_connect >/dev/null
. "$(bash "$top/tests/services.sh" start)"

home=$(mktemp -d)
chmod 700 "$home"
export HOME=$home XDG_CONFIG_HOME=$home/cfg XDG_RUNTIME_DIR=$home
"$build/mp3/mp3" >/dev/null 2>&1 &
player=$!
trap 'kill $player 2>/dev/null; wait $player 2>/dev/null; rm -rf "$home"' EXIT
channel=$home/MP3-PLAYER-$(id -u)
for _ in $(seq 100); do [ -S "$channel" ] && break; sleep 0.1; done

hyperfine -N -w 5 -r 40 --export-json "$home/result.json" \
  "$build/mp3/mp3 $home/x.xpl" "$build/bench/shell/local_socket_connect $channel"
python3 - "$home/result.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
second, reference = r[0]["mean"], r[1]["mean"]
print(f"second start {second*1000:.1f} ms, reference {reference*1000:.1f} ms, ratio {second/reference:.2f} (target <= 2)")
PY
