#!/usr/bin/env bash
# Sets up, builds everything (the program, the tests and the benchmarks)
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${JOBS:-$(nproc)}
cmake --build "${BUILD_DIR:-build}" --parallel "$jobs"
cd "${BUILD_DIR:-build}"
# Most tests wait on a peer or a timer most of the time: twice as many as
# the jobs run at once.
ctest --output-on-failure --parallel "$((2 * jobs))"
