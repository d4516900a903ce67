#!/usr/bin/env bash
# Sets up, builds and runs the tests with the named preset (default: dev).
# Each test starts its own X server, so no display is needed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset="${1:-dev}"

setup_options=(--tests)
# The Windows build needs its cross compiler and wine.
if [[ "$preset" == windows ]]; then
    setup_options+=(--windows)
fi
scripts/setup.sh "${setup_options[@]}"
cmake --preset "$preset" -DBUILD_TESTING=ON
cmake --build --preset "$preset"
ctest --preset "$preset"
