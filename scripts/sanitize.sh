#!/usr/bin/env bash
# One clang build with AddressSanitizer and UBSan in ./build-sanitize
# (SANITIZE_BUILD_DIR chooses another folder) serves the tests of the code
# that reads outside input (dBase tables, link frames and replies, whole
# reads) and the fuzz targets: it builds those alone, runs the tests, then
# fuzzes each target from its seed corpus for FUZZ_SECONDS (10 by default).
# Installs clang and the libFuzzer runtime when missing. Any report or
# finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_packages.sh clang-14 libclang-rt-14-dev

build_dir=${SANITIZE_BUILD_DIR:-build-sanitize}
# The sanitizers' reports name the lines of their stacks, which is all the
# debug information the build keeps: it compiles in less time.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DVARNELIS_SANITIZE=ON -DVARNELIS_BENCHMARKS=OFF -DVARNELIS_FUZZ_SECONDS="${FUZZ_SECONDS:-10}"
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}" --target parser_tests fuzz_targets
cd "$build_dir"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" -L 'parser|fuzz'
