#!/usr/bin/env bash
# Sets up, builds and runs the program; arguments are passed on to it. Only
# the program writes to standard output: everything else goes to standard
# error. Without a display the program runs under a private Xvfb.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/setup.sh >&2
# The tests are left out until scripts/test.sh asks for them and their packages.
if [[ -f build/dev/build.ninja ]]; then
    scripts/build.sh dev
else
    scripts/build.sh dev -DBUILD_TESTING=OFF
fi

if [[ -n "${DISPLAY:-}" ]]; then
    exec build/dev/app "$@"
fi

echo "run: no display (DISPLAY is unset), so the program runs under a private Xvfb; Ctrl+C stops it" >&2
# Said once, for a program that keeps running where nobody can see it.
(
    read -rt 5 <> <(:) ||
        echo "run: the program is still running, under the invisible display; Ctrl+C stops it" >&2
) >/dev/null &
watch=$!
trap 'kill "$watch" 2>/dev/null || true' EXIT
status=0
scripts/with-xvfb.sh build/dev/app "$@" || status=$?
exit "$status"
