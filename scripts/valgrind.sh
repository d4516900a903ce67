#!/usr/bin/env bash
# Runs a program under valgrind's memcheck: valgrind.sh PROGRAM [ARGUMENTS...]
# (scripts/run.sh --valgrind builds the dev program and runs it so). A leak
# or a memory error ends the run with status 99, after memcheck's report on
# standard error; otherwise the status is the program's. It preloads and
# suppresses what the sanitize suite does, by the Mesa version here
# (scripts/mesa-leaks.sh): libraries that keep memory for the life of the
# process and, unloaded before the leak check, would show it as lost with
# frames of ???, and the leaks of a Mesa that loses its own. With no display the
# program gets a private Xvfb, as scripts/gdb.sh gives, where nobody can close
# its window: it is closed once it has been open a while, as the tests close
# theirs (scripts/close-windows.py), so that a game's frame loop ends too.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"

if (($# == 0)); then
    echo "valgrind.sh: no program given; use scripts/valgrind.sh PROGRAM [ARGUMENTS...]," \
        "or scripts/run.sh --valgrind for the dev program" >&2
    exit 2
fi
for tool in valgrind; do
    if ! command -v "$tool" >/dev/null; then
        echo "valgrind.sh: $tool is not installed (scripts/setup.sh --debuggers installs it)" >&2
        exit 1
    fi
done
preload="$("$here/mesa-leaks.sh" preload)"
suppressions="$(mktemp -t valgrind-mesa.XXXXXX.supp)"
trap 'rm -f "$suppressions"' EXIT
"$here/mesa-leaks.sh" valgrind >"$suppressions"
memcheck=(env "LD_PRELOAD=$preload" valgrind --leak-check=full --error-exitcode=99 "--suppressions=$suppressions" "$@")
if [[ -z "${DISPLAY:-}" ]]; then
    echo "valgrind.sh: no display (DISPLAY is unset), so the program runs under a private Xvfb," \
        "where a window it leaves open is closed as the tests close theirs" >&2
    memcheck=("$here/with-xvfb.sh" "$here/close-windows.py" "${memcheck[@]}")
fi
# Not exec'd, so that the suppressions' file goes at the end.
status=0
"${memcheck[@]}" || status=$?
exit "$status"
