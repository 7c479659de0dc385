#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need (when missing)
# and configures the project in ./build; run.sh and test.sh build what each
# needs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_packages.sh

build_dir=${BUILD_DIR:-build}
# Line tables and function names are the debug information a failing test's
# stack or a crash report needs; the full information (each variable's place)
# would cost a fifth of the build's time. A debugging session configures with
# -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG".
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@"
