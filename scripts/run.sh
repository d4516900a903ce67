#!/usr/bin/env bash
# Sets up, builds and runs the program; arguments are passed on to it. Only
# the program writes to standard output: everything else goes to standard
# error. Without a display the program runs under a private Xvfb.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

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
display_file="$(mktemp)"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
    if [[ -s "$display_file" ]] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if [[ ! -s "$display_file" ]]; then
    echo "run: Xvfb did not start" >&2
    exit 1
fi

status=0
DISPLAY=":$(<"$display_file")" build/dev/app "$@" || status=$?
exit "$status"
