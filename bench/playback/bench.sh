#!/usr/bin/env bash
# Whole-process benchmarks of the player program against references measured in the same run.
# A preloaded hook closes each program's window at its first paint, or MP3_BENCH_SECONDS later.
#   0. start-up to the mapped window and to the first painted window: `mp3` vs a bare Qt window
#      of the same size, and the same window with one line of text (what the least text costs),
#      timed from outside (bench_mapped_window: the X server's map notification; the hook
#      ends a Qt program once its first picture is painted and sent),
#      PAIRS rounds (default 7), the programs in turns, medians; target ratio <= 1.3.
#      Audacious beside them when installed (mapped only; it is killed once mapped).
#   1. start-up to the first painted window and exit: `mp3` vs a bare Qt window of the same
#      size (hyperfine, four rounds of ten runs each in turns, X server of the test services);
#      the bare window's own teardown (about 5 ms) counts here, so it flatters the ratio
#   2. peak memory (max RSS) of `mp3 song.mp3` playing for 5 s; target < 45 MB
#   3. CPU time (user + sys) of `mp3 song.mp3` playing 30 s vs `mpg123 -o pulse`, five runs each,
#      medians; target ratio <= 1.5
# REFERENCE_BUILD: a second build directory (an earlier commit) whose player is started in
# the same rounds.
# usage: bash bench/playback/bench.sh BUILD_DIR   (builds what it needs, starts the test services)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$top" -B "${1:?build dir}" -G Ninja >/dev/null
build=$(cd "$1" && pwd)
cmake --build "$build" --target mp3 bench_first_paint_hook bench_empty_window bench_caption_window bench_mapped_window >/dev/null
# shellcheck disable=SC1090
. "$(bash "$top/tests/services.sh" start)"
player=$build/mp3/mp3
reference=$build/bench/playback/bench_empty_window
hook=$build/bench/playback/libbench_first_paint_hook.so
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config HOME=$work QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME"

sox -n -r 44100 -c 2 -b 16 "$work/song.wav" synth 30 sine 440 vol 0.5
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
rm "$work/song.wav"

echo "== start-up to the mapped and to the first painted window (${PAIRS:-7} rounds in turns; medians)"
timer=$build/bench/playback/bench_mapped_window
starts=("$reference" "$build/bench/playback/bench_caption_window" "$player" ${REFERENCE_BUILD:+"$REFERENCE_BUILD/mp3/mp3"})
audacious=$(command -v audacious || true)
start_once() { # program -> "mapped-ms ended-ms"
  if [ "$1" = "$audacious" ]; then
    HOME="$work/aud" XDG_CONFIG_HOME="$work/aud/config" "$timer" 1 "$1" 2>/dev/null
  else
    LD_PRELOAD=$hook MP3_BENCH_EXIT_AT_PAINT=1 "$timer" 5 "$1" 2>/dev/null
  fi
}
[ -n "$audacious" ] && starts+=("$audacious") && mkdir -p "$work/aud/config"
for program in "${starts[@]}"; do start_once "$program" >/dev/null; done  # warm-up
for round in $(seq "${PAIRS:-7}"); do
  for i in "${!starts[@]}"; do
    echo "$i $(start_once "${starts[$i]}")" >> "$work/mapped"
  done
done
python3 - "$work/mapped" "${starts[@]}" <<'PY'
import statistics, sys
names = ["bare window", "bare window with one caption", "mp3", "reference build's mp3"][:len(sys.argv) - 2]
if sys.argv[-1].endswith("audacious"):
    names = names[:len(sys.argv) - 3] + ["Audacious"]
mapped, painted = {}, {}
for line in open(sys.argv[1]):
    i, m, e = line.split()
    mapped.setdefault(int(i), []).append(float(m))
    painted.setdefault(int(i), []).append(float(e))
md = statistics.median
for i, name in enumerate(names):
    m = md(mapped[i])
    text = f"{name}: mapped {m:.1f} ms (ratio {m / md(mapped[0]):.2f}; runs {', '.join(f'{x:.1f}' for x in mapped[i])})"
    if name != "Audacious":
        p = md(painted[i])
        text += f", painted {p:.1f} ms (ratio {p / md(painted[0]):.2f})"
    print(text)
print("target: mp3 mapped and painted <= 1.3 times the bare window")
PY

echo "== start-up to first paint and exit"
# Four rounds of ten runs each, the two programs in turns, so that a few seconds of other load
# on the machine fall on both sides.
for round in 1 2 3 4; do
  LD_PRELOAD=$hook hyperfine -N --warmup 3 --runs 10 --export-json "$work/startup$round.json" "$reference" "$player" \
    ${REFERENCE_BUILD:+"$REFERENCE_BUILD/mp3/mp3"} >/dev/null
done
python3 - "$work"/startup?.json <<'PY'
import json, statistics, sys
ref, mp3, old = [], [], []
for name in sys.argv[1:]:
    r = json.load(open(name))["results"]
    ref += r[0]["times"]
    mp3 += r[1]["times"]
    if len(r) > 2:
        old += r[2]["times"]
m = lambda xs: statistics.mean(xs) * 1000
md = lambda xs: statistics.median(xs) * 1000
print(f"empty window {m(ref):.1f} ms (median {md(ref):.1f}), mp3 {m(mp3):.1f} ms (median {md(mp3):.1f}), "
      f"ratio of means {m(mp3)/m(ref):.2f}, of medians {md(mp3)/md(ref):.2f} (target <= 1.5)")
if old:
    print(f"reference build's mp3 {m(old):.1f} ms (median {md(old):.1f}), ratio of means {m(old)/m(ref):.2f}, "
          f"of medians {md(old)/md(ref):.2f}; this build against it {m(mp3)/m(old):.2f} (medians {md(mp3)/md(old):.2f})")
PY

measure() { # command... -> "user+sys-seconds max-rss-kB"
  /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null 2>&1
  awk '{ printf "%.2f %d\n", $1 + $2, $3 }' "$work/time"
}

echo "== peak memory while playing a song for 5 s"
read -r _ rss < <(LD_PRELOAD=$hook MP3_BENCH_SECONDS=5 measure "$player" "$work/song.mp3")
read -r _ rss_ref < <(LD_PRELOAD=$hook measure "$reference")
echo "mp3 max RSS $((rss / 1024)) MB (target < 45 MB); empty window $((rss_ref / 1024)) MB"

echo "== CPU time of playing 30 s (five runs each, in turns; medians)"
cpu_mp3=() cpu_ref=()
for run in 1 2 3 4 5; do
  read -r t _ < <(LD_PRELOAD=$hook MP3_BENCH_SECONDS=31 measure "$player" "$work/song.mp3")
  cpu_mp3+=("$t")
  read -r t _ < <(measure mpg123 -q -o pulse "$work/song.mp3")
  cpu_ref+=("$t")
done
python3 - "${cpu_mp3[*]}" "${cpu_ref[*]}" <<'PY'
import statistics, sys
mp3 = [float(x) for x in sys.argv[1].split()]
ref = [float(x) for x in sys.argv[2].split()]
a, b = statistics.median(mp3), statistics.median(ref)
print(f"mp3 {mp3} s, mpg123 {ref} s; medians {a:.2f} s and {b:.2f} s, ratio {a/b:.2f} (target <= 1.5)")
PY
