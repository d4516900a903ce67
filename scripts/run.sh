#!/usr/bin/env bash
# Sets up, builds and runs the program; arguments are passed on to it. Only
# the program writes to standard output: everything else goes to standard
# error. Without a display the program runs under a private Xvfb.
# With --windows first, it is the Windows build, run under wine. With --web,
# it builds the web page instead and serves it on loopback until Ctrl-C.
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

preset=dev
setup_options=()
program=(build/dev/app)
if [[ "${1:-}" == "--windows" ]]; then
    shift
    preset=windows
    setup_options=(--windows)
    program=(scripts/wine-run.sh build/windows/app.exe)
fi

{
    scripts/setup.sh "${setup_options[@]}"
    # The tests are left out until scripts/test.sh asks for them and their packages.
    if [[ ! -f "build/$preset/build.ninja" ]]; then
        cmake --preset "$preset" -DBUILD_TESTING=OFF
    fi
    cmake --build --preset "$preset"
} >&2

if [[ -n "${DISPLAY:-}" ]]; then
    exec "${program[@]}" "$@"
fi

echo "run: no display (DISPLAY is unset), so the program runs under a private Xvfb" >&2
exec scripts/with-xvfb.sh "${program[@]}" "$@"
