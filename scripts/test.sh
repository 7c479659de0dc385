#!/usr/bin/env bash
# Sets up, builds everything (the program, the tests and the benchmarks)
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --build "${BUILD_DIR:-build}" --parallel "${JOBS:-$(nproc)}"
cd "${BUILD_DIR:-build}"
ctest --output-on-failure --parallel "${JOBS:-$(nproc)}"
