#!/usr/bin/env bash
# Builds the whole tree with clang in ./build-fuzz (FUZZ_BUILD_DIR chooses
# another folder), the fuzz targets included, then fuzzes each target from
# its seed corpus for FUZZ_SECONDS (10 by default). Installs clang and the
# libFuzzer runtime when missing. Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_packages.sh clang-14 libclang-rt-14-dev

build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVARNELIS_FUZZ_SECONDS="${FUZZ_SECONDS:-10}"
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}"
cd "$build_dir"
ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" -L fuzz
