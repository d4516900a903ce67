#!/usr/bin/env bash
# Sets up, builds and runs the program: scripts/run.sh [--watch] [TARGET]
# [-- ARGUMENTS...], with the program's own arguments after --. Only the
# program writes to standard output: everything else goes to standard error.
# Without a display the program runs under a private Xvfb.
# TARGET --windows is the Windows build, run under wine; --arm64, the 64-bit
# Arm Linux build, run under qemu; --valgrind, the dev build under valgrind's
# memcheck (scripts/valgrind.sh). --web builds the web page instead, as the
# quick build for edit and reload (web-dev), and serves it on loopback until
# Ctrl-C. --watch rebuilds and restarts it on each saved change
# (scripts/watch.sh), until Ctrl-C.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

preset=dev
setup_options=()
launcher=()
watch=false
target=""
# A mistyped option would otherwise run the Linux program with it as an argument.
refuse() {
    echo "run: $1; use scripts/run.sh [--watch] [--windows | --arm64 | --web | --valgrind] [-- ARGUMENTS...]," \
        "with the program's own arguments after --" >&2
    exit 2
}
while (($# > 0)) && [[ "$1" != -- ]]; do
    case "$1" in
    --watch) setup_options+=(--watch) watch=true ;;
    --windows | --arm64 | --web | --valgrind)
        if [[ -n "$target" ]]; then
            refuse "one target at a time, so not \"$1\" as well"
        fi
        target="$1"
        case "$1" in
        --windows) preset=windows launcher=(scripts/wine-run.sh) setup_options+=(--windows) ;;
        --arm64) preset=arm64 launcher=(scripts/qemu-run.sh) setup_options+=(--arm64) ;;
        --web) preset=web-dev setup_options+=(--web) ;;
        --valgrind) launcher=(scripts/valgrind.sh) setup_options+=(--debuggers) ;;
        esac
        ;;
    *) refuse "unknown argument \"$1\"" ;;
    esac
    shift
done
if (($# > 0)); then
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
if $watch; then
    exec scripts/watch.sh "$preset" "${launcher[@]}" -- "$@"
fi
program="$(readlink -f "build/$preset/program")"
if [[ "$preset" == web-dev ]]; then
    echo "run: serving the quick build of the page (web-dev: unoptimised, quick to rebuild after an edit;" \
        "reload the page after scripts/build.sh web-dev, or let scripts/run.sh --watch --web do both on each save);" \
        "the page to publish is the web preset's, optimised" >&2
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
