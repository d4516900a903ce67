#!/usr/bin/env bash
# Sets up, builds and runs the program: scripts/run.sh [--watch] [TARGET]
# [-- ARGUMENTS...], with the program's own arguments after --. Only the
# program writes to standard output: everything else goes to standard error.
# Without a display the program runs under a private Xvfb.
# TARGET is a target's name, its folder in targets/, as scripts/test.sh
# takes it (--NAME works too): its row names the preset to run and what runs
# it here, a launcher (such as an emulator) or, for a page, a server that
# serves it on loopback until Ctrl-C. --valgrind runs the dev build under valgrind's
# memcheck (scripts/valgrind.sh, which without a display gives it a private
# Xvfb itself, and closes a window left open there). --gdb builds the debug preset, the game
# unoptimised so that every local shows, and starts the program in gdb
# (scripts/gdb.sh), which talks on the terminal. --watch rebuilds and
# restarts it on each saved change (scripts/watch.sh), until Ctrl-C.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/targets.sh

mapfile -t names < <(target_names)
setup_options=()
launcher=()
watch=false
target=linux
chosen=""
# A mistyped option would otherwise run the Linux program with it as an argument.
refuse() {
    echo "run: $1; use scripts/run.sh [--watch] [$(printf '%s | ' "${names[@]}")--valgrind | --gdb] [-- ARGUMENTS...]," \
        "with the program's own arguments after --" >&2
    exit 2
}
while (($# > 0)) && [[ "$1" != -- ]]; do
    if [[ "$1" == --watch ]]; then
        setup_options+=(--watch) watch=true
        shift
        continue
    fi
    if [[ "$1" != --valgrind && "$1" != --gdb && " ${names[*]} " != *" ${1#--} "* ]]; then
        refuse "unknown argument \"$1\""
    fi
    if [[ -n "$chosen" ]]; then
        refuse "one target at a time, so not \"$1\" as well"
    fi
    chosen="$1"
    if [[ "$1" == --valgrind ]]; then
        launcher=(scripts/valgrind.sh) setup_options+=(--debuggers)
    elif [[ "$1" == --gdb ]]; then
        setup_options+=(--debuggers)
    else
        target="${1#--}"
        mapfile -t -O "${#setup_options[@]}" setup_options < <(target_field "$target" setup)
    fi
    shift
done
if (($# > 0)); then
    shift
fi
if $watch && [[ "$chosen" == --gdb ]]; then
    refuse "--watch would restart the program under the debugger, so not \"--gdb\" with it"
fi
preset="$(target_field "$target" run)"
if [[ "$chosen" == --gdb ]]; then
    preset="$(target_field "$target" debugger)"
fi
if [[ -z "$preset" ]]; then
    echo "run: the $target build cannot run on this machine (its row, targets/$target/target.txt, gives it no run preset);" \
        "scripts/build.sh $(target_field "$target" presets | sed -n 1p) builds it" >&2
    exit 2
fi
# A page is served; any other program runs under its target's launcher, if it has one.
server="$(target_field "$target" server)"
if [[ "$chosen" != --valgrind && "$chosen" != --gdb && -z "$server" ]]; then
    mapfile -t launcher < <(target_field "$target" launcher)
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
    if [[ -n "$server" ]]; then
        exec scripts/watch.sh "$preset" --server "$server" -- "$@"
    fi
    exec scripts/watch.sh "$preset" "${launcher[@]}" -- "$@"
fi
program="$(readlink -f "build/$preset/program")"
if [[ -n "$server" ]]; then
    echo "run: serving the quick build of the page ($preset: unoptimised, quick to rebuild after an edit;" \
        "reload the page after scripts/build.sh $preset, or let scripts/run.sh --watch $target do both on each save);" \
        "the page to publish is the web preset's, optimised" >&2
    exec node "$server" "build/$preset" "$(basename "$program")"
fi
if [[ "$chosen" == --gdb ]]; then
    exec scripts/gdb.sh --args "$program" "$@"
fi
program=("${launcher[@]}" "$program")

if [[ -n "${DISPLAY:-}" || "$chosen" == --valgrind ]]; then
    exec "${program[@]}" "$@"
fi

echo "run: no display (DISPLAY is unset), so the program runs under a private Xvfb; Ctrl+C stops it" >&2
# Said once, for a program that keeps running where nobody can see it. The
# note waits on a pipe that this shell alone holds, so that it ends when this
# shell ends, however it ends: a kill by its pid, once it has ended, could
# reach another process that has the pid by then.
exec 3> >(
    exec >/dev/null
    waited=0
    read -rt 5 || waited=$?
    # Beyond 128 it timed out; the pipe's end is the script's.
    if ((waited > 128)); then
        echo "run: the program is still running, under the invisible display; Ctrl+C stops it" >&2
    fi
)
status=0
scripts/with-xvfb.sh "${program[@]}" "$@" 3>&- || status=$?
exit "$status"
