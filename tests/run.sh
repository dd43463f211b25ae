#!/usr/bin/env bash
# Builds the project, starts the test services (tests/services.sh) and runs the test suite
# with CTest in lanes (README, "Tests"):
#   normal  the whole suite in the normal build (build/)
#   asan    the whole suite with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
#           (build-asan/)
# Stops only the services it started.
#   MP3_LANES="normal asan"  the lanes to run, in this order (default: all of them)
#   MP3_SKIP_SANITIZE=1      the normal lane only
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
lanes=${MP3_LANES:-normal asan}
[ "${MP3_SKIP_SANITIZE:-0}" != 1 ] || lanes=normal
suppressions=$top/tests/sanitizers

build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# Sanitizer reports of every process of a lane, the players the tests start among them (whose
# own exit codes not every test looks at), go to files in `dir`; any finding fails the lane.
reports_clean() { # dir
  local dir=$1 found=0 file
  for file in "$dir"/*; do
    [ -e "$file" ] || continue
    if grep -qE 'ERROR: (Address|Leak|Thread)Sanitizer|WARNING: ThreadSanitizer' "$file"; then
      found=1
      echo "=== sanitizer report: $file" >&2
      cat "$file" >&2
    fi
  done
  # A process whose leak check itself failed (LeakSanitizer cannot read the dynamic TLS of
  # some dlopened modules, as the accessibility bridge's) is named, and fails nothing.
  grep -l 'LeakSanitizer has encountered a fatal error' "$dir"/* 2>/dev/null |
    sed 's/^/tests\/run.sh: no leak check in: /' >&2 || true
  return $found
}

fresh_reports() { # dir
  rm -rf "$1" && mkdir -p "$1"
}

lane_normal() {
  build build || return 1
  (cd build && ctest --output-on-failure -j "$jobs" --timeout 300)
}

lane_asan() {
  build build-asan -DMP3_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug || return 1
  local reports=$top/build-asan/sanitizer-reports
  fresh_reports "$reports"
  local status=0
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1:log_path=$reports/asan \
     LSAN_OPTIONS=suppressions=$suppressions/lsan.supp:print_suppressions=0 \
     UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
  reports_clean "$reports" || status=1
  return $status
}

services_were_running=0
[ -f "${MP3_SERVICES:-/tmp/mp3-test-services-$(id -u)}/env.sh" ] && services_were_running=1
env_file=$(bash tests/services.sh start)
# shellcheck disable=SC1090
. "$env_file"
cleanup() { [ $services_were_running -eq 1 ] || bash tests/services.sh stop; }
trap cleanup EXIT

status=0
for lane in $lanes; do
  start=$SECONDS
  if "lane_$lane"; then result=passed; else result=FAILED; status=1; fi
  echo "tests/run.sh: lane $lane $result in $((SECONDS - start)) s"
done
exit $status
