#!/usr/bin/env bash
# Fitting 4,000-character radio titles to the title line (window font, offscreen platform):
# the player's halving against cutting one character per measurement, measured in the same
# run with hyperfine. The process alone (no fitting) is timed too and taken off both, which
# gives the time of one fit. Target: one fit well under a frame (16 ms).
# usage: bash bench/title/bench.sh BUILD_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$top" -B "${1:?build dir}" -G Ninja >/dev/null
build=$(cd "$1" && pwd)
cmake --build "$build" --target title_fit_bench >/dev/null
bench=$build/bench/title/title_fit_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hyperfine -N --warmup 2 --runs 10 --export-json "$work/fit.json" \
  "$bench none 4000 200" "$bench halving 4000 200" "$bench stepwise 4000 5" >/dev/null
python3 - "$work/fit.json" <<'PY'
import json, sys
r = {x["command"].split()[1]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
halving = (r["halving"] - r["none"]) / 200 * 1000
stepwise = (r["stepwise"] - r["none"]) / 5 * 1000
print(f"process alone {r['none']*1000:.1f} ms")
print(f"one fit: halving {halving:.3f} ms, stepwise {stepwise:.1f} ms, ratio {stepwise/halving:.0f}")
PY
