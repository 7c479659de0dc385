#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need (when missing)
# and configures the project in ./build; run.sh and test.sh build what each
# needs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_packages.sh

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
