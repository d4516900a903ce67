# shellcheck shell=bash
# Sourced by the scripts that read a build's compile_commands.json and check its files.

# The project's own files a database compiles, one a line, from the top of the tree.
database_units() {
    sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$1" | sed "s|^$PWD/||" | grep -v '^/\|^build/' | sort -u
}

# The compiler a database names, which alone knows the build's target.
database_compiler() {
    sed -n 's/^ *"command": "\([^ ]*\) .*/\1/p' "$1" | head -n 1
}

# A pattern for clang's name of a compiler's target, as in -triple x86_64-w64-windows-gnu.
clang_target_pattern() {
    local machine os
    machine="$("$1" -dumpmachine)"
    case "$machine" in
    *-w64-*) os=windows-gnu ;;
    *-linux-gnu) os=linux-gnu ;;
    *) os="${machine##*-}" ;;
    esac
    echo "${machine%%-*}-[^ ]*$os"
}

# The checks run a file a job with GNU parallel; moreutils' parallel, which
# it replaces once installed, takes other arguments.
require_gnu_parallel() {
    if ! parallel --version 2>/dev/null | grep -q '^GNU parallel'; then
        echo "$1: no GNU parallel; install it with: apt-get install --no-install-recommends parallel" \
            "(or run scripts/setup.sh $2)" >&2
        exit 1
    fi
}
