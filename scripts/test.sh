#!/usr/bin/env bash
# Sets up, builds everything with the sanitizers and warnings as errors, and runs every test on the offscreen
# platform.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build-test -DCMAKE_BUILD_TYPE=Debug -DDZ_SANITIZE=ON -DDZ_WERROR=ON
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-test --output-on-failure -j "$(nproc)" "$@"
