#!/usr/bin/env bash
# Sets up, builds and runs the tests with the named test preset (default:
# dev). Each test starts its own X server, so no display is needed. All of it
# goes to standard error, ending with ctest's summary.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset="${1:-dev}"

check_preset() {
    local names
    mapfile -t names < <(cmake --list-presets=test | sed -n 's/^  "\([^"]*\)".*/\1/p')
    if [[ " ${names[*]} " != *" $preset "* ]]; then
        echo "test: there is no test preset named \"$preset\"; use one of: ${names[*]}" >&2
        exit 2
    fi
}

# cmake knows the presets; on a fresh machine it comes with setup.
if command -v cmake >/dev/null; then
    check_preset
    scripts/setup.sh --tests
else
    scripts/setup.sh --tests
    check_preset
fi
scripts/build.sh "$preset" -DBUILD_TESTING=ON
ctest --preset "$preset" >&2
