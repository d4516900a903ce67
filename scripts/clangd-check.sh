#!/usr/bin/env bash
# Opens the project's sources in clangd as an editor would, with each build
# named (default: each target's everyday preset, the first in its row,
# targets/NAME/target.txt) as the one the editor follows
# (scripts/editor.sh), and the arguments .vscode/settings.json gives clangd:
# the build's own sources and every header, third_party/'s libraries left
# out, and the tests, which .clangd sends to the host build's database on
# every target. clangd parses the file, tries its code actions at every
# token and reports each error; any
# error, crash, parse for another target than the one the file is built for,
# test with flags guessed, or source missing from every database named fails
# the check. Each build is brought up to date first.
#
# While it runs, compile_commands.json leads to the build being checked; it
# is put back as it was at the end.
#
# Usage: scripts/clangd-check.sh [PRESET...]
# Environment: CLANGD, the clangd to use instead of the newest on PATH.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/compile-database.sh

presets=("$@")
if ((${#presets[@]} == 0)); then
    source scripts/targets.sh
    for target in $(target_names); do
        presets+=("$(target_field "$target" presets | sed -n 1p)")
    done
fi

# clangd 14 crashes in some code actions and misreads cross compilers' headers.
newest_clangd() {
    local name
    for name in $(compgen -c clangd- | sort -t- -k2 -rn -u) clangd; do
        if [[ "$("$name" --version 2>/dev/null)" =~ version\ ([0-9]+) ]] && ((BASH_REMATCH[1] >= 16)); then
            echo "$name"
            return
        fi
    done
    echo "clangd-check: no clangd 16 or newer; install one with: apt-get install --no-install-recommends clangd-19" \
        "(or run scripts/setup.sh --editor)" >&2
    exit 1
}
clangd="${CLANGD:-$(newest_clangd)}"
require_gnu_parallel clangd-check --editor
# The arguments a line each, for the checks that parallel runs in shells of their own.
clangd_arguments="$({ grep -o '"--[^"]*"' .vscode/settings.json || true; } | tr -d '"')"
host="$(sed -n 's|^ *CompilationDatabase: *build/||p' .clangd)"

if [[ -e compile_commands.json && ! -L compile_commands.json ]]; then
    echo "clangd-check: compile_commands.json is a file of its own, not a link to a build's; move it away first" >&2
    exit 1
fi
chosen="$(readlink compile_commands.json || true)"
all="$(mktemp)"
# A user's own clangd configuration would take the place of the project's.
user_config="$(mktemp -d)"
trap 'if [[ -n "$chosen" ]]; then ln -sfn "$chosen" compile_commands.json; else rm -f compile_commands.json; fi
      rm -rf "$all" "$user_config"' EXIT
export clangd clangd_arguments user_config

# Checks one file as PRESET's build sees it, parsed for the target pattern
# EXPECTED, with the lines to try code actions in if given (default: all);
# prints what it found and fails if that is anything.
check_file() {
    local preset="$1" file="$2" expected="$3" lines="${4:-}" arguments=() log found status=0
    [[ -z "$clangd_arguments" ]] || mapfile -t arguments <<<"$clangd_arguments"
    log="$(mktemp)"
    # Its exit status also counts code actions that clangd declines to
    # apply in the test framework's macros; diagnostics and crashes are what an editor shows.
    XDG_CONFIG_HOME="$user_config" "$clangd" "${arguments[@]}" --check="$file" ${lines:+--check-lines="$lines"} >"$log" 2>&1 || status=$?
    found="$(grep -E '^E\[[^]]*\] \[' "$log" | sed 's/^E\[[^]]*\] //' || true)"
    if ! grep -qE -- "-triple $expected( |$)" "$log"; then
        found+="${found:+$'\n'}not parsed for the target it is built for, $expected"
    fi
    if [[ "$file" == *.cpp ]] && ! grep -q 'Compile command from CDB is' "$log"; then
        found+="${found:+$'\n'}in no database the editor reads: its flags are guessed"
    fi
    if [[ -n "$found" ]] || ((status > 128)); then
        echo "clangd-check: $preset $file: clangd reported (exit status $status):" >&2
        sed 's/^/  /' <<<"$found" >&2
        ((status <= 128)) || tail -n 5 "$log" | sed 's/^/  /' >&2
        rm -f "$log"
        return 1
    fi
    echo "clangd-check: $preset $file: no errors" >&2
    rm -f "$log"
}
export -f check_file

# The programs of this machine on every target (.clangd gives them the host build's flags).
host_tests=('tests/*.cpp' 'tests/*.hpp' 'targets/*/host-tests/*.cpp' ':!tests/compile/')
failures=0
for preset in "${presets[@]}"; do
    scripts/editor.sh "$preset"
    database="build/$preset/compile_commands.json"
    # Libraries in third_party/ keep their authors' ways, as in clang-tidy.sh.
    mapfile -t own < <(database_units "$database" | grep -v '^third_party/')
    target="$(clang_target_pattern "$(database_compiler "$database")")"
    host_target="$(clang_target_pattern "$(database_compiler "build/$host/compile_commands.json")")"
    printf '%s\n' "${own[@]}" >>"$all"
    # The tests this build does not compile are the host's: its own check
    # tried the code actions in them, with the same flags.
    mapfile -t tests < <(comm -23 <(git ls-files "${host_tests[@]}" | sort) \
        <(printf '%s\n' "${own[@]}"))
    printf '%s\n' "${tests[@]}" >>"$all"
    # proof/'s games are built only in their own copies of the starter.
    mapfile -t headers < <(git ls-files '*.hpp' ':!tests/' ':!targets/*/host-tests/*' ':!third_party/' ':!proof/')
    # A job a line: the file, the target it must be parsed for, and its lines to try, if not all.
    jobs="$(
        for file in "${own[@]}" "${headers[@]}" "${tests[@]}"; do
            if [[ " ${tests[*]} " == *" $file "* ]]; then
                printf '%s\t%s\t%s\n' "$file" "$host_target" "$([[ "$preset" == "$host" ]] || echo 1-1)"
            else
                printf '%s\t%s\t\n' "$file" "$target"
            fi
        done
    )"
    # Every file at once, as many as there are cores; each one's report is printed whole, in order.
    status=0
    PARALLEL_SHELL=bash parallel --will-cite --keep-order --group --colsep '\t' \
        check_file "$preset" '{1}' '{2}' '{3}' <<<"$jobs" || status=$?
    failures=$((failures + status))
done
# Every source belongs to a build checked, each platform's own file to its target's;
# a library's samples and tests in third_party/ are no part of the game.
missing="$(comm -23 <(git ls-files '*.c' '*.cpp' ':!proof/' ':!third_party/' | sort) <(sort -u "$all"))"
if [[ -n "$missing" ]]; then
    echo "clangd-check: in no database of ${presets[*]}, so an editor guesses their flags:" $missing >&2
    failures=$((failures + 1))
fi
if ((failures > 0)); then
    echo "clangd-check: $failures failed, with $("$clangd" --version | head -n 1)" >&2
    exit 1
fi
echo "clangd-check: every source has no errors in ${presets[*]}, with $("$clangd" --version | head -n 1)" >&2
