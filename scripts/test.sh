#!/usr/bin/env bash
# Sets up, builds and runs every test. Each window test starts a virtual display of its own
# (tests/support/run-on-own-display.sh), so the tests run side by side, with or without a
# display here. Arguments go to ctest: scripts/test.sh -L unit runs the quick loop.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
