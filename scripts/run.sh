#!/usr/bin/env bash
# Sets up, builds the program alone (not the tests, fuzz targets or
# benchmarks) and starts it from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --build "${BUILD_DIR:-build}" --parallel "${JOBS:-$(nproc)}" --target parametrage
exec ./"${BUILD_DIR:-build}"/parametrage "$@"
