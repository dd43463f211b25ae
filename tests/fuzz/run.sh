#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each in turn: for
# MP3_FUZZ_SECONDS seconds (default 15), or for MP3_FUZZ_RUNS executions when that is set.
#   MP3_FUZZ_TARGETS="settings_fuzz title_fuzz"  run only these
# A finding leaves its input in build-fuzz/ and fails the script.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz
cd build-fuzz
targets=${MP3_FUZZ_TARGETS:-"icy_fuzz http_head_fuzz link_list_fuzz playlist_file_fuzz station_list_fuzz settings_fuzz title_fuzz"}
if [ -n "${MP3_FUZZ_RUNS:-}" ]; then
  limit=(-runs="$MP3_FUZZ_RUNS")
else
  limit=(-max_total_time="${MP3_FUZZ_SECONDS:-15}")
fi
for target in $targets; do
  echo "== $target"
  "./$target" "${limit[@]}" -print_final_stats=1 "corpus/${target%_fuzz}"
done
