#!/usr/bin/env bash
# Builds the tests of the code that reads outside input (dBase tables, link
# frames and replies) with AddressSanitizer and UBSan in ./build-sanitize
# (SANITIZE_BUILD_DIR chooses another folder) and runs them. Any report fails.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${SANITIZE_BUILD_DIR:-build-sanitize}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNELIS_SANITIZE=ON -DVARNELIS_BENCHMARKS=OFF
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}" --target parser_tests
cd "$build_dir"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" -L parser
