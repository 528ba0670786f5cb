#!/usr/bin/env bash
# Sets up, builds everything with the sanitizers and warnings as errors, and runs every test on the offscreen
# platform under the Polish locale (pl_PL.UTF-8); DZ_TEST_LANG=C scripts/test.sh runs them under C.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build-test -DCMAKE_BUILD_TYPE=Debug -DDZ_SANITIZE=ON -DDZ_WERROR=ON \
    "-DDZ_TEST_LANG=${DZ_TEST_LANG:-pl_PL.UTF-8}"
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-test --output-on-failure -j "$(nproc)" "$@"
