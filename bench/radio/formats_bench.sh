#!/usr/bin/env bash
# Stations in AAC and Opus: CPU time (user + system) and peak memory (maximum resident set) of
# playing SECONDS of each through the sound server with the engine (engine_play_bench URL)
# against ffplay -nodisp on the same mount; an MP3 station of the same length as a baseline
# for the engine's memory. The sources are ffmpeg encoding a tone in real time.
# usage: bench/radio/formats_bench.sh [BUILD_DIR] [SECONDS]   (default: build, 60)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$top" && realpath -m "${1:-build}")
seconds=${2:-60}
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target engine_play_bench >/dev/null

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
env_file=$(bash "$top/tests/services.sh" start)
# shellcheck disable=SC1090
. "$env_file"
export SDL_AUDIODRIVER=pulseaudio

base=http://127.0.0.1:$MP3_TEST_ICECAST_PORT
source() { # mount content-type muxer codec-args...
  local mount=$1 type=$2 muxer=$3; shift 3
  ffmpeg -nostdin -loglevel error -re -f lavfi -i "sine=frequency=440:sample_rate=48000" -ac 2 "$@" \
    -content_type "$type" -f "$muxer" "icecast://source:$MP3_TEST_ICECAST_SOURCE_PASSWORD@127.0.0.1:$MP3_TEST_ICECAST_PORT$mount" &
  pids+=($!)
}
source "/bench-$$.aac" audio/aac adts -c:a aac -b:a 96k
source "/bench-$$.opus" audio/ogg ogg -c:a libopus -b:a 96k
source "/bench-$$.mp3" audio/mpeg mp3 -c:a libmp3lame -b:a 128k -ar 44100
for mount in aac opus mp3; do
  for _ in $(seq 100); do
    curl -s "$base/status-json.xsl" | grep -q "bench-$$.$mount" && break
    sleep 0.2
  done
done

measure() { # label command...
  local label=$1; shift
  /usr/bin/time -f "$label: cpu %U user + %S sys s, peak rss %M KiB" "$@" >/dev/null 2>"$work_err" || true
  tail -n 1 "$work_err"
}
work_err=$(mktemp)
echo "== $seconds s per station (CPU user + sys, peak resident memory)"
for mount in aac opus; do
  url=$base/bench-$$.$mount
  measure "engine $mount" "$build/bench/engine_play_bench" "$url" "$seconds"
  measure "ffplay $mount" timeout -s INT "$seconds" ffplay -nodisp -loglevel quiet "$url"
done
measure "engine mp3" "$build/bench/engine_play_bench" "$base/bench-$$.mp3" "$seconds"
rm -f "$work_err"
