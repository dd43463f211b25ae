#!/usr/bin/env bash
# Builds the project, starts the test services (tests/services.sh) and runs the whole test
# suite with CTest: once in a normal build and once with AddressSanitizer and
# UndefinedBehaviorSanitizer. Stops only the services it started.
#   MP3_SKIP_SANITIZE=1  run the normal build only
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

services_were_running=0
[ -f "${MP3_SERVICES:-/tmp/mp3-test-services-$(id -u)}/env.sh" ] && services_were_running=1
env_file=$(bash tests/services.sh start)
# shellcheck disable=SC1090
. "$env_file"
cleanup() { [ $services_were_running -eq 1 ] || bash tests/services.sh stop; }
trap cleanup EXIT

status=0
build build
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300) || status=1
if [ "${MP3_SKIP_SANITIZE:-0}" != 1 ]; then
  build build-asan -DMP3_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  (cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
fi
exit $status
