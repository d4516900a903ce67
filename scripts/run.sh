#!/usr/bin/env bash
# Sets up, builds and runs the program; arguments are passed on to it. Only
# the program writes to standard output: everything else goes to standard
# error. Without a display the program runs under a private Xvfb.
# With --web, builds the web page instead and serves it on loopback until Ctrl-C.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if [[ "${1:-}" == "--web" ]]; then
    {
        scripts/setup.sh --web
        if [[ ! -f build/web/build.ninja ]]; then
            cmake --preset web
        fi
        cmake --build --preset web
    } >&2
    exec node scripts/web/serve.js build/web
fi

{
    scripts/setup.sh
    # The tests are left out until scripts/test.sh asks for them and their packages.
    if [[ ! -f build/dev/build.ninja ]]; then
        cmake --preset dev -DBUILD_TESTING=OFF
    fi
    cmake --build --preset dev
} >&2

if [[ -n "${DISPLAY:-}" ]]; then
    exec build/dev/app "$@"
fi

echo "run: no display (DISPLAY is unset), so the program runs under a private Xvfb" >&2
exec scripts/with-xvfb.sh build/dev/app "$@"
