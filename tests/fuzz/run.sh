#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each in turn: for
# MP3_FUZZ_SECONDS seconds and/or MP3_FUZZ_RUNS executions (default: 15 seconds).
#   MP3_FUZZ_TARGETS="settings_fuzz title_fuzz"  run only these
# A finding leaves its input in build-fuzz/ and fails the script.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz
cd build-fuzz
targets=${MP3_FUZZ_TARGETS:-"icy_fuzz http_head_fuzz link_list_fuzz playlist_file_fuzz station_list_fuzz settings_fuzz title_fuzz"}
# A number of executions, a time, or both (whichever comes first); 15 s when neither is set.
limit=()
[ -n "${MP3_FUZZ_RUNS:-}" ] && limit+=(-runs="$MP3_FUZZ_RUNS")
[ -n "${MP3_FUZZ_SECONDS:-}" ] || [ -z "${MP3_FUZZ_RUNS:-}" ] && limit+=(-max_total_time="${MP3_FUZZ_SECONDS:-15}")
for target in $targets; do
  echo "== $target"
  "./$target" "${limit[@]}" -print_final_stats=1 "corpus/${target%_fuzz}"
done
