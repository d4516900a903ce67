#!/usr/bin/env bash
# Opens every project source in clangd as an editor would, against the
# compile database of each build named (default: dev, windows and web), with
# the arguments .vscode/settings.json gives clangd. clangd parses the file,
# tries its code actions at every token and reports each error; any error,
# crash, parse for another target than the build's, or source missing from
# every database named fails the check. Each build is brought up to date first.
#
# Usage: scripts/clangd-check.sh [PRESET...]
# Environment: CLANGD, the clangd to use instead of the newest on PATH.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

presets=("$@")
if ((${#presets[@]} == 0)); then
    presets=(dev windows web)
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
mapfile -t arguments < <(grep -o '"--[^"]*"' .vscode/settings.json | tr -d '"')

# The project's own files a database compiles, one a line.
compiled() {
    sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$1" | sed "s|^$PWD/||" | grep -v '^/\|^build/' | sort -u
}

log="$(mktemp)"
trap 'rm -f "$log" "$log.found" "$log.all"' EXIT
failures=0
for preset in "${presets[@]}"; do
    # raylib's headers come with the build, not with its configure.
    scripts/build.sh "$preset"
    database="build/$preset/compile_commands.json"
    mapfile -t files < <(compiled "$database")
    # Parsed for the build's own target, which only its compiler knows.
    compiler="$(sed -n 's/^ *"command": "\([^ ]*\) .*/\1/p' "$database" | head -n 1)"
    arch="$("$compiler" -dumpmachine | cut -d- -f1)"
    printf '%s\n' "${files[@]}" >>"$log.all"
    if [[ "$preset" == dev ]]; then
        # The headers are read with the dev build's flags.
        mapfile -t -O "${#files[@]}" files < <(git ls-files '*.hpp')
    fi
    for file in "${files[@]}"; do
        # Its exit status also counts code actions that clangd declines to
        # apply in the test framework's macros; diagnostics and crashes are what an editor shows.
        status=0
        "$clangd" --compile-commands-dir="build/$preset" "${arguments[@]}" --check="$file" >"$log" 2>&1 || status=$?
        grep -E '^E\[[^]]*\] \[' "$log" >"$log.found" || true
        if ! grep -q -- "-triple $arch-" "$log"; then
            echo "not parsed for $arch, the target of $compiler" >>"$log.found"
        fi
        if [[ -s "$log.found" ]] || ((status > 128)); then
            echo "clangd-check: $preset $file: clangd reported (exit status $status):" >&2
            sed 's/^E\[[^]]*\] //; s/^/  /' "$log.found" >&2
            ((status <= 128)) || tail -n 5 "$log" | sed 's/^/  /' >&2
            failures=$((failures + 1))
        else
            echo "clangd-check: $preset $file: no errors" >&2
        fi
    done
done
# Every source belongs to a build checked, each platform's own file to its target's.
missing="$(comm -23 <(git ls-files '*.c' '*.cpp' ':!proof/' | sort) <(sort -u "$log.all"))"
if [[ -n "$missing" ]]; then
    echo "clangd-check: in no database of ${presets[*]}, so an editor guesses their flags:" $missing >&2
    failures=$((failures + 1))
fi
if ((failures > 0)); then
    echo "clangd-check: $failures failed, with $("$clangd" --version | head -n 1)" >&2
    exit 1
fi
echo "clangd-check: every source has no errors in ${presets[*]}, with $("$clangd" --version | head -n 1)" >&2
