#!/usr/bin/env bash
# Sets up, builds and runs the tests with the named preset (default: dev).
# Each test starts its own X server, so no display is needed; the web
# preset's tests start their own headless browser.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset="${1:-dev}"

extras=(--tests)
# The web build's page runs in headless Chromium.
if [[ "$preset" == "web" ]]; then
    extras+=(--web)
fi
scripts/setup.sh "${extras[@]}"
cmake --preset "$preset" -DBUILD_TESTING=ON
cmake --build --preset "$preset"
ctest --preset "$preset"
