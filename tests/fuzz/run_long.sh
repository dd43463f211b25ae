#!/usr/bin/env bash
# The long fuzz run: every target, one after the other at the lowest priority, for
# MP3_FUZZ_RUNS executions each (default 10 million), or until MP3_FUZZ_SECONDS have passed
# when that is set. Each target's final statistics
# (stat::number_of_executed_units) go to build-fuzz/long-run/<target>.log.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$top/build-fuzz/long-run"
status=0
for target in ${MP3_FUZZ_TARGETS:-icy_fuzz http_head_fuzz link_list_fuzz playlist_file_fuzz station_list_fuzz settings_fuzz title_fuzz}; do
  MP3_FUZZ_TARGETS=$target MP3_FUZZ_RUNS=${MP3_FUZZ_RUNS:-10000000} nice -n 19 bash "$top/tests/fuzz/run.sh" \
    >"$top/build-fuzz/long-run/$target.log" 2>&1 || status=1
  grep -E "^stat::number_of_executed_units|ERROR|SUMMARY" "$top/build-fuzz/long-run/$target.log" | sed "s/^/$target: /"
done
exit $status
