#!/usr/bin/env bash
# Builds the ICY fuzz target with clang and libFuzzer and runs it for a bounded time
# (MP3_FUZZ_SECONDS, default 30). A crash leaves its input in build-fuzz/ and fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz
cd build-fuzz
./icy_fuzz -max_total_time="${MP3_FUZZ_SECONDS:-30}" -print_final_stats=1 corpus
