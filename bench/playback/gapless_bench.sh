#!/usr/bin/env bash
# Joints between songs, heard at the sink's monitor, and the CPU time of playing a playlist:
#   1. joints: one 500 Hz tone of 22 s cut into 11 songs of 2 s (whole periods), given to the
#      player as an .m3u playlist; parec records the sink's monitor while the playlist plays,
#      and every quiet run between the first and the last sound (no sample above 256) longer
#      than 1 ms is a gap. Target: the longest 0 ms (ten joints without a gap).
#   2. CPU: the same player's whole-process CPU time (user + system) for a playlist of ten
#      songs of 3 s each (a tone of another pitch per song), over 36 s from its start (ended
#      then; mpg123 ends by itself after the last song).
# Each is measured in turns for this build, REFERENCE_BUILD (an earlier build directory, when
# given) and `mpg123 -q -o pulse` (gapless by default) on the same files.
# usage: [REFERENCE_BUILD=DIR] bash bench/playback/gapless_bench.sh BUILD_DIR [ROUNDS=3]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$top" -B "${1:?build dir}" -G Ninja >/dev/null
build=$(cd "$1" && pwd)
rounds=${2:-3}
cmake --build "$build" --target mp3 >/dev/null
# shellcheck disable=SC1090
. "$(bash "$top/tests/services.sh" start)"
work=$(mktemp -d)
capture_pid=
trap '[ -z "$capture_pid" ] || kill "$capture_pid" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb

# The split tone, and ten songs of different pitch.
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 22 sine 500 vol 0.5
for i in $(seq 0 10); do
  n=$(printf %02d "$i")
  sox "$work/tone.wav" "$work/split$n.wav" trim "$((i * 88200))s" 88200s
  lame --quiet -b 128 "$work/split$n.wav" "$work/split$n.mp3"
  echo "$work/split$n.mp3" >> "$work/split.m3u"
  [ "$i" -ge 10 ] && continue
  sox -n -r 44100 -c 2 -b 16 "$work/song$n.wav" synth 3 sine "$((300 + 40 * i))" vol 0.5
  lame --quiet -b 128 "$work/song$n.wav" "$work/song$n.mp3"
  echo "$work/song$n.mp3" >> "$work/songs.m3u"
done
rm "$work"/*.wav

# Runs a player on a playlist for a number of seconds, recording the monitor; prints the
# CPU seconds and leaves the recording in $work/heard.raw.
play() { # seconds player-kind playlist
  local seconds=$1 kind=$2 list=$3
  rm -rf "$work/home" && mkdir -p "$work/home/config"
  parec -d @DEFAULT_MONITOR@ --format=s16le --rate=44100 --channels=2 --raw > "$work/heard.raw" &
  capture_pid=$!
  sleep 0.5
  case $kind in
    mpg123) cmd=(mpg123 -q -o pulse -@ "$list") ;;
    *) cmd=(env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" "$kind" "$list") ;;
  esac
  /usr/bin/time -f "%U %S" -o "$work/time" timeout -s TERM "$seconds" "${cmd[@]}" >/dev/null 2>&1 || true
  sleep 0.3
  kill "$capture_pid"; wait "$capture_pid" 2>/dev/null || true
  capture_pid=
  tail -n 1 "$work/time" | awk '{ printf "%.2f\n", $1 + $2 }'
}

gaps() { # -> "longest-ms count-over-5ms count-over-1ms"
  python3 - "$work/heard.raw" <<'PY'
import array, sys
s = array.array('h')
with open(sys.argv[1], 'rb') as f:
    s.frombytes(f.read())
loud = [max(abs(s[i]), abs(s[i + 1])) > 256 for i in range(0, len(s) - 1, 2)]
first = loud.index(True) if True in loud else 0
last = len(loud) - 1 - loud[::-1].index(True) if True in loud else 0
runs, run = [], 0
for x in loud[first:last + 1]:
    if x:
        if run: runs.append(run)
        run = 0
    else:
        run += 1
ms = [r / 44.1 for r in runs]
print(f"{max(ms, default=0):.1f} {sum(m > 5 for m in ms)} {sum(m > 1 for m in ms)}")
PY
}

players=("$build/mp3/mp3")
names=("mp3")
if [ -n "${REFERENCE_BUILD:-}" ]; then
  players+=("$(cd "$REFERENCE_BUILD" && pwd)/mp3/mp3"); names+=("reference")
fi
players+=(mpg123); names+=("mpg123")

declare -A longest cpu
for round in $(seq 1 "$rounds"); do
  for k in "${!players[@]}"; do
    play 30 "${players[$k]}" "$work/split.m3u" >/dev/null
    read -r ms over5 over1 < <(gaps)
    longest[$k]+="$ms "
    echo "round $round ${names[$k]}: joints: longest quiet run $ms ms, runs over 5 ms: $over5, over 1 ms: $over1"
    c=$(play 36 "${players[$k]}" "$work/songs.m3u")
    cpu[$k]+="$c "
    echo "round $round ${names[$k]}: ten songs of 3 s: CPU $c s"
  done
done
for k in "${!players[@]}"; do
  python3 - "${names[$k]}" "${longest[$k]}" "${cpu[$k]}" <<'PY'
import statistics, sys
name, q, c = sys.argv[1], [float(x) for x in sys.argv[2].split()], [float(x) for x in sys.argv[3].split()]
print(f"{name}: longest quiet run at ten joints median {statistics.median(q):.1f} ms (range {min(q):.1f}-{max(q):.1f}); "
      f"CPU of ten songs median {statistics.median(c):.2f} s (range {min(c):.2f}-{max(c):.2f})")
PY
done
