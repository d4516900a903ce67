#!/usr/bin/env bash
# Sets up, builds and runs the tests with the named preset (default: dev).
# Each test starts its own X server, so no display is needed; the web
# preset's tests start their own headless browser.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset="${1:-dev}"

setup_options=(--tests)
# The Windows build needs its cross compiler and wine.
if [[ "$preset" == windows ]]; then
    setup_options+=(--windows)
fi
# The web build needs Emscripten and a headless Chromium.
if [[ "$preset" == web ]]; then
    setup_options+=(--web)
fi
scripts/setup.sh "${setup_options[@]}"
cmake --preset "$preset" -DBUILD_TESTING=ON
cmake --build --preset "$preset"
ctest --preset "$preset"
