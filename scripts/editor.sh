#!/usr/bin/env bash
# Points compile_commands.json, at the top of the tree, at the named build's
# database (default: dev), so that editors read each source with that
# target's flags, and brings what they read up to date: that build, and the
# one .clangd gives the tests, which are host programs on every target.
# Configures and builds never move the link once made; they make it again
# only where it leads to no build.
#
# Usage: scripts/editor.sh [PRESET]
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mapfile -t names < <(cmake --list-presets | sed -n 's/^  "\([^"]*\)".*/\1/p')
if (($# > 1)) || [[ " ${names[*]} " != *" ${1:-dev} "* ]]; then
    echo "editor: use scripts/editor.sh [PRESET], with PRESET one of: ${names[*]}" >&2
    exit 2
fi
preset="${1:-dev}"
if [[ -e compile_commands.json && ! -L compile_commands.json ]]; then
    echo "editor: compile_commands.json is a file of its own, not a link to a build's; move it away first" >&2
    exit 1
fi

# Built with the tests or not, each database holds them.
host="$(sed -n 's|^ *CompilationDatabase: *build/||p' .clangd)"
scripts/build.sh "$host" -DTESTS_IN_COMPILE_DATABASE=ON
if [[ "$preset" != "$host" ]]; then
    scripts/build.sh "$preset" -DTESTS_IN_COMPILE_DATABASE=ON
fi
ln -sfn "build/$preset/compile_commands.json" compile_commands.json
echo "editor: compile_commands.json follows build/$preset; the tests open with build/$host's database (.clangd)" >&2
