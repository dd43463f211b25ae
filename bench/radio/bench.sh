#!/usr/bin/env bash
# Radio benchmark: time from a click on a station to the stream playing, on the test Icecast
# server over loopback, against the time curl needs to receive the audio the engine
# prebuffers (0.75 s of the 128 kbit/s stream: 12000 bytes) from the same mount, both
# measured by bench_station_connect in one run. Target ratio <= 1.2.
# usage: bench/radio/bench.sh [BUILD_DIR] [RUNS]   (default: build, 30)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$top" && realpath -m "${1:-build}")
runs=${2:-30}
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target bench_station_connect >/dev/null

work=$(mktemp -d)
source_pid=
cleanup() {
  [ -z "$source_pid" ] || kill "$source_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
env_file=$(bash "$top/tests/services.sh" start)
# shellcheck disable=SC1090
. "$env_file"
export XDG_CONFIG_HOME=$work/config HOME=$work

sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 20 sine 440 vol 0.5
lame --quiet -b 128 "$work/tone.wav" "$work/tone.mp3"
mount=/bench-$$.mp3
ffmpeg -nostdin -loglevel error -re -stream_loop -1 -i "$work/tone.mp3" -c copy -content_type audio/mpeg \
  -f mp3 "icecast://source:$MP3_TEST_ICECAST_SOURCE_PASSWORD@127.0.0.1:$MP3_TEST_ICECAST_PORT$mount" &
source_pid=$!
url=http://127.0.0.1:$MP3_TEST_ICECAST_PORT$mount
for _ in $(seq 100); do
  curl -s "http://127.0.0.1:$MP3_TEST_ICECAST_PORT/status-json.xsl" | grep -q "$mount" && break
  sleep 0.1
done
sleep 5  # the server holds its burst for new listeners once the source ran a few seconds

echo "== station click to playing vs curl receiving the prebuffered audio ($runs runs)"
"$build/bench/radio/bench_station_connect" "$url" 12000 "$runs"
