#!/usr/bin/env bash
# Builds the project, starts the test services (tests/services.sh) and runs the test suite
# with CTest in lanes (README, "Tests"):
#   normal  the whole suite in the normal build (build/)
#   asan    the whole suite with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
#           (build-asan/)
#   tsan    the engine's and playback's tests (labels "engine" and "playback") with
#           ThreadSanitizer (build-tsan/, only the targets they need)
# Stops only the services it started.
#   MP3_LANES="normal tsan"  the lanes to run, in this order (default: all of them)
#   MP3_SKIP_SANITIZE=1      the normal lane only
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
lanes=${MP3_LANES:-normal asan tsan}
[ "${MP3_SKIP_SANITIZE:-0}" != 1 ] || lanes=normal
suppressions=$top/tests/sanitizers

build() { # dir, cmake args... [--target targets...]
  local dir=$1; shift
  local configure=() targets=()
  while [ $# -gt 0 ] && [ "$1" != --target ]; do configure+=("$1"); shift; done
  [ $# -eq 0 ] || { shift; targets=(--target "$@"); }
  cmake -S . -B "$dir" -G Ninja "${configure[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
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

# Tests left out of the tsan lane, each with why (ctest name regexes). They compare what the
# sink hears sample by sample across a pause, resume, seek or stop, which holds only while the
# output's thread keeps the sound server's deadline of a few milliseconds at such a change;
# slowed 5-15 times it does not (dropouts and resumes about 230 frames off are heard, alone as
# well as beside other tests).
tsan_excluded=(
  '^Transitions\.PauseResumeStopSeekAndAVolumeStepFadeWithoutAStep$'
  '^Transitions\.AResumeGoesOnAtTheFirstSampleNotHeard$'
  '^StationFades\.PauseResumeAndTheConnectionsEndFadeWithoutAStep$'
  '^OutputIdle\.ASongPausedPastTheCloseResumesAtTheFrameAfterTheLastHeard$'
)

lane_tsan() {
  build build-tsan -DMP3_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug \
    --target tests/engine/all tests/playback/all || return 1
  local excluded
  excluded=$(IFS='|'; echo "${tsan_excluded[*]}")
  # A race is reported with its test, which then fails (exit code 66).
  (cd build-tsan && TSAN_OPTIONS=suppressions=$suppressions/tsan.supp:ignore_noninstrumented_modules=1:second_deadlock_stack=1 \
     ctest --output-on-failure -j "$jobs" --timeout 900 -L '^(engine|playback)$' -E "$excluded")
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
