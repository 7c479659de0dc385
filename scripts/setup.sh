#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need (when missing)
# and configures and builds the project in ./build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_packages.sh

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}"
