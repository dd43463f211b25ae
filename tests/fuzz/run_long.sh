#!/usr/bin/env bash
# The long fuzz run: every target, one after the other at the lowest priority, for
# MP3_FUZZ_RUNS executions each (default 10 million), or until MP3_FUZZ_SECONDS have passed
# when that is set. Each target's final statistics
# (stat::number_of_executed_units) go to build-fuzz/long-run/<target>.log.
set -uo pipefail
# Without allocation stacks AddressSanitizer still finds every fault, but does not slow down as
# its store of stacks fills (link_list_fuzz fell from about 3,000 to 500 executions a second
# within an hour); a finding's input is kept and can be replayed with full stacks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0}
top=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$top/build-fuzz/long-run"
status=0
for target in ${MP3_FUZZ_TARGETS:-icy_fuzz http_head_fuzz link_list_fuzz playlist_file_fuzz station_list_fuzz settings_fuzz title_fuzz}; do
  MP3_FUZZ_TARGETS=$target MP3_FUZZ_RUNS=${MP3_FUZZ_RUNS:-10000000} nice -n 19 bash "$top/tests/fuzz/run.sh" \
    >"$top/build-fuzz/long-run/$target.log" 2>&1 || status=1
  grep -E "^stat::number_of_executed_units|ERROR|SUMMARY" "$top/build-fuzz/long-run/$target.log" | sed "s/^/$target: /"
done
exit $status
