#!/usr/bin/env bash
# CPU time of the player idle and playing, and how soon its changes are heard, each against a
# reference measured in the same run, in interleaved pairs:
#   1. idle: `mp3` with its window shown and nothing playing vs a bare Qt window of the same
#      size: CPU time used from 5 s after the start for SECONDS (start-up excluded, read from
#      /proc); goal at most 0.05 s of CPU per 60 s
#   2. playing: `mp3 song.mp3` vs `mpg123 -q -o pulse song.mp3` on a song of SECONDS; goal at
#      most 1.0x, must reach 1.2x
#   3. pause, seek and volume change to the change at the sink's monitor (bench_response);
#      each under 100 ms
#   4. radio (only when named): the engine playing a 128 kbit/s MP3 station of the test Icecast
#      server for SECONDS (engine_play_bench URL) vs `mpg123 -q -o pulse URL` for as long
#   5. threads (only when named): CPU time and wake-ups per thread (bench/playback/threads.py)
#      over SECONDS from 5 s after each start, in turns: idle `mp3`, the reference build's,
#      the bare window and Audacious (if installed); playing a song of SECONDS + 10: `mp3`,
#      the reference build's, mpg123 and Audacious
#   6. start (only when named): from BASS_ChannelPlay to the first sound at the sink's monitor
#      of a song played after the output rested 1 s (stream corked) and 6.5 s (past the idle
#      close), bench_response start; the reference build's engine through the same bench
#      source compiled against its libraries
# REFERENCE_BUILD: a second build directory (an earlier commit) whose player and engine are
# measured in the same turns for playing, radio, threads and start.
# usage: bash bench/playback/cpu_bench.sh BUILD_DIR [PAIRS=5] [SECONDS=60] [MEASURES="idle play response"]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$top" -B "${1:?build dir}" -G Ninja >/dev/null
build=$(cd "$1" && pwd)
pairs=${2:-5}
seconds=${3:-60}
measures=${4:-idle play response}
cmake --build "$build" --target mp3 bench_first_paint_hook bench_empty_window bench_response engine_play_bench >/dev/null
# shellcheck disable=SC1090
. "$(bash "$top/tests/services.sh" start)"
player=$build/mp3/mp3
reference=$build/bench/playback/bench_empty_window
hook=$build/bench/playback/libbench_first_paint_hook.so
work=$(mktemp -d)
source_pid=
sampled_pid=
trap '[ -z "$source_pid" ] || kill "$source_pid"; [ -z "$sampled_pid" ] || kill "$sampled_pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config HOME=$work QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME"

sox -n -r 44100 -c 2 -b 16 "$work/song.wav" synth "$seconds" sine 440 vol 0.5
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
sox -n -r 44100 -c 2 -b 16 "$work/low.wav" synth 10 sine 330 vol 0.5
sox -n -r 44100 -c 2 -b 16 "$work/high.wav" synth 10 sine 660 vol 0.5
sox "$work/low.wav" "$work/high.wav" "$work/steps.wav"
lame --quiet -b 128 "$work/steps.wav" "$work/steps.mp3"
rm "$work"/*.wav

measure() { # command... -> user+sys seconds
  /usr/bin/time -f "%U %S" -o "$work/time" "$@" >/dev/null 2>&1
  awk '{ printf "%.2f\n", $1 + $2 }' "$work/time"
}
compare() { # label "a values" "b values" a-name b-name
  python3 - "$@" <<'PY'
import statistics, sys
label, a, b, an, bn = sys.argv[1:6]
a = [float(x) for x in a.split()]; b = [float(x) for x in b.split()]
ma, mb = statistics.median(a), statistics.median(b)
ratio = f"{ma/mb:.2f}" if mb > 0 else "n/a"
print(f"{label}: {an} median {ma:.2f} s (range {min(a):.2f}-{max(a):.2f}), {bn} median {mb:.2f} s "
      f"(range {min(b):.2f}-{max(b):.2f}); ratio of medians {ratio}; {an} per 60 s {ma*60/float(sys.argv[6]):.3f} s")
PY
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
idle_cpu() { # program -> user+sys seconds over $seconds, from 5 s after its start
  LD_PRELOAD=$hook MP3_BENCH_SECONDS=$((seconds + 10)) "$1" >/dev/null 2>&1 &
  local pid=$! before after
  sleep 5
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f\n", t / hz }'
}

if [[ $measures == *idle* ]]; then
echo "== idle ${seconds} s, ${pairs} pairs (load: $(cut -d' ' -f1-3 /proc/loadavg))"
idle_mp3=() idle_ref=()
for _ in $(seq "$pairs"); do
  idle_mp3+=("$(idle_cpu "$player")")
  idle_ref+=("$(idle_cpu "$reference")")
done
compare idle "${idle_mp3[*]}" "${idle_ref[*]}" mp3 "bare window" "$seconds"
fi

if [[ $measures == *play* ]]; then
echo "== playing ${seconds} s, ${pairs} pairs (load: $(cut -d' ' -f1-3 /proc/loadavg))"
play_mp3=() play_ref=() play_old=()
for _ in $(seq "$pairs"); do
  play_mp3+=("$(LD_PRELOAD=$hook MP3_BENCH_SECONDS=$((seconds + 1)) measure "$player" "$work/song.mp3")")
  [ -z "${REFERENCE_BUILD:-}" ] || play_old+=("$(LD_PRELOAD=$REFERENCE_BUILD/bench/playback/libbench_first_paint_hook.so \
    MP3_BENCH_SECONDS=$((seconds + 1)) measure "$REFERENCE_BUILD/mp3/mp3" "$work/song.mp3")")
  play_ref+=("$(measure mpg123 -q -o pulse "$work/song.mp3")")
done
compare playing "${play_mp3[*]}" "${play_ref[*]}" mp3 mpg123 "$seconds"
[ -z "${REFERENCE_BUILD:-}" ] || compare "playing, reference build" "${play_old[*]}" "${play_ref[*]}" mp3 mpg123 "$seconds"
fi

if [[ $measures == *response* ]]; then
echo "== pause, seek, volume to the sink's monitor (load: $(cut -d' ' -f1-3 /proc/loadavg))"
"$build/bench/playback/bench_response" "$work/steps.mp3" "$pairs" 2>/dev/null
fi

if [[ $measures == *radio* ]]; then
base=http://127.0.0.1:$MP3_TEST_ICECAST_PORT
mount=/cpu-bench-$$.mp3
ffmpeg -nostdin -loglevel error -re -f lavfi -i "sine=frequency=440:sample_rate=44100" -ac 2 -c:a libmp3lame -b:a 128k \
  -content_type audio/mpeg -f mp3 "icecast://source:$MP3_TEST_ICECAST_SOURCE_PASSWORD@127.0.0.1:$MP3_TEST_ICECAST_PORT$mount" &
source_pid=$!
for _ in $(seq 100); do
  curl -s "$base/status-json.xsl" | grep -q "cpu-bench-$$" && break
  sleep 0.2
done
echo "== radio ${seconds} s, ${pairs} pairs (load: $(cut -d' ' -f1-3 /proc/loadavg))"
radio_new=() radio_ref=() radio_old=()
for _ in $(seq "$pairs"); do
  radio_new+=("$(measure "$build/bench/engine_play_bench" "$base$mount" "$seconds")")
  [ -z "${REFERENCE_BUILD:-}" ] || radio_old+=("$(measure "$REFERENCE_BUILD/bench/engine_play_bench" "$base$mount" "$seconds")")
  radio_ref+=("$(measure timeout -s INT "$seconds" mpg123 -q -o pulse "$base$mount")")
done
compare radio "${radio_new[*]}" "${radio_ref[*]}" engine mpg123 "$seconds"
[ -z "${REFERENCE_BUILD:-}" ] || compare "radio, reference build" "${radio_old[*]}" "${radio_ref[*]}" engine mpg123 "$seconds"
fi

if [[ $measures == *threads* ]]; then
sox -n -r 44100 -c 2 -b 16 "$work/long.wav" synth $((seconds + 10)) sine 440 vol 0.5
lame --quiet -b 128 "$work/long.wav" "$work/long.mp3"
rm "$work/long.wav"
rounds=$work/threads.jsonl
sample() { # label pid
  if [ -d "/proc/$2/task" ]; then
    python3 "$top/bench/playback/threads.py" sample "$2" "$seconds" "$1" >> "$rounds"
  else
    echo "$1: the program ended before it was measured" >&2
  fi
}
sampled() { # label command...: started, sampled over $seconds from 5 s on, ended by its pid
  local label=$1; shift
  "$@" >/dev/null 2>&1 &
  sampled_pid=$!
  sleep 5
  sample "$label" "$sampled_pid"
  kill "$sampled_pid" 2>/dev/null || true
  wait "$sampled_pid" 2>/dev/null || true
  sampled_pid=
}
mp3_run() { # build song...
  local b=$1; shift
  LD_PRELOAD=$b/bench/playback/libbench_first_paint_hook.so MP3_BENCH_SECONDS=$((seconds + 30)) exec "$b/mp3/mp3" "$@"
}
aud_home=$work/aud
aud() { HOME=$aud_home XDG_CONFIG_HOME=$aud_home/config audtool "$@"; }
audacious_sampled() { # label song (empty: idle)
  HOME=$aud_home XDG_CONFIG_HOME=$aud_home/config audacious -H >/dev/null 2>&1 &
  sampled_pid=$!
  for _ in $(seq 50); do aud version >/dev/null 2>&1 && break; sleep 0.1; done
  aud playlist-clear
  if [ -n "$2" ]; then aud playlist-addurl "$2"; aud playback-play; fi
  sleep 5
  sample "$1" "$sampled_pid"
  aud shutdown >/dev/null 2>&1 || kill "$sampled_pid"
  wait "$sampled_pid" 2>/dev/null || true
  sampled_pid=
}
echo "== threads: idle and playing, ${seconds} s from 5 s after the start, ${pairs} turns (load: $(cut -d' ' -f1-3 /proc/loadavg))"
for _ in $(seq "$pairs"); do
  sampled "idle: mp3" mp3_run "$build"
  [ -z "${REFERENCE_BUILD:-}" ] || sampled "idle: mp3, reference build" mp3_run "$REFERENCE_BUILD"
  sampled "idle: bare window" env LD_PRELOAD="$hook" MP3_BENCH_SECONDS=$((seconds + 30)) "$reference"
  ! command -v audtool >/dev/null || audacious_sampled "idle: Audacious" ""
  sampled "playing: mp3" mp3_run "$build" "$work/long.mp3"
  [ -z "${REFERENCE_BUILD:-}" ] || sampled "playing: mp3, reference build" mp3_run "$REFERENCE_BUILD" "$work/long.mp3"
  sampled "playing: mpg123" mpg123 -q -o pulse "$work/long.mp3"
  ! command -v audtool >/dev/null || audacious_sampled "playing: Audacious" "$work/long.mp3"
done
python3 "$top/bench/playback/threads.py" summary "$rounds"
fi

if [[ $measures == *start* ]]; then
echo "== start: play to the first sound at the monitor after the output rested, ${pairs} rounds (load: $(cut -d' ' -f1-3 /proc/loadavg))"
responders=("$build/bench/playback/bench_response")
if [ -n "${REFERENCE_BUILD:-}" ]; then
  # The same bench source against the reference build's engine: its engine.h is read from
  # the source tree the build was made from.
  ref_source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$REFERENCE_BUILD/CMakeCache.txt")
  g++ -std=c++20 -O2 -I"$ref_source/engine" "$top/bench/playback/response_bench.cpp" "$REFERENCE_BUILD/engine/libengine.a" \
    "$REFERENCE_BUILD/loaders/libloaders.a" $(pkg-config --libs libmpg123) -ldl -pthread -o "$work/reference_response"
  responders+=("$work/reference_response")
fi
for rest in 1 6.5; do
  # One round per run, the engines in turns; each run's first line gives its time.
  times=()
  for _ in $(seq "$pairs"); do
    for i in "${!responders[@]}"; do
      times[i]="${times[i]:-} $("${responders[i]}" "$work/steps.mp3" 1 start "$rest" 2>/dev/null | sed -n '1s/.*median \([0-9.-]*\) ms.*/\1/p')"
    done
  done
  for i in "${!responders[@]}"; do
    python3 -c 'import statistics, sys; t = [float(x) for x in sys.argv[3].split()]
print(f"{sys.argv[1]}, rested {sys.argv[2]} s: median {statistics.median(t):.1f} ms ({min(t):.1f}-{max(t):.1f}, {len(t)} rounds)")' \
      "$( [ "$i" = 0 ] && echo "this build" || echo "reference build")" "$rest" "${times[i]}"
  done
done
fi
