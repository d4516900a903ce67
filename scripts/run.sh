#!/usr/bin/env bash
# Sets up, builds and runs the program: scripts/run.sh [TARGET] [-- ARGUMENTS...],
# with the program's own arguments after --. Only the program writes to
# standard output: everything else goes to standard error. Without a display
# the program runs under a private Xvfb.
# TARGET --windows is the Windows build, run under wine; --arm64, the 64-bit
# Arm Linux build, run under qemu. --web builds the web page instead, as the
# quick build for edit and reload (web-dev), and serves it on loopback until
# Ctrl-C.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

preset=dev
setup_options=()
launcher=()
case "${1:-}" in
--windows)
    shift
    preset=windows
    setup_options=(--windows)
    launcher=(scripts/wine-run.sh)
    ;;
--arm64)
    shift
    preset=arm64
    setup_options=(--arm64)
    launcher=(scripts/qemu-run.sh)
    ;;
--web)
    shift
    preset=web-dev
    setup_options=(--web)
    ;;
esac
# A mistyped target would otherwise run the Linux program with it as an argument.
if (($# > 0)); then
    if [[ "$1" != -- ]]; then
        echo "run: unknown argument \"$1\"; use scripts/run.sh [--windows | --arm64 | --web] [-- ARGUMENTS...]," \
            "with the program's own arguments after --" >&2
        exit 2
    fi
    shift
fi

scripts/setup.sh "${setup_options[@]}" >&2
# The tests are left out of the build until scripts/test.sh asks for them and
# their packages; they are in its compile database, for editors, when their packages are there.
if [[ -f "build/$preset/build.ninja" ]]; then
    scripts/build.sh "$preset"
else
    scripts/build.sh "$preset" -DBUILD_TESTING=OFF -DTESTS_IN_COMPILE_DATABASE=ON
fi
# The build links build/<preset>/program to the program, whatever its name.
program="$(readlink -f "build/$preset/program")"
if [[ "$preset" == web-dev ]]; then
    echo "run: serving the quick build of the page (web-dev: unoptimised, rebuilt in about 2 s after an edit;" \
        "reload the page after scripts/build.sh web-dev); the page to publish is the web preset's, built for size" >&2
    exec node scripts/web/serve.js build/web-dev "$(basename "$program")"
fi
program=("${launcher[@]}" "$program")

if [[ -n "${DISPLAY:-}" ]]; then
    exec "${program[@]}" "$@"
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
scripts/with-xvfb.sh "${program[@]}" "$@" || status=$?
exit "$status"
