#!/usr/bin/env bash
# Configures and builds a preset, with everything on standard error. The build
# is configured when it has none yet, when CMakePresets.json changed since, so
# that it takes the presets' new settings, or when a -DNAME=VALUE argument
# differs from its cache; it keeps its tests in or out, unless an argument
# says. Configure's status lines go to build/<preset>/configure.log,
# so that only its notes, warnings and errors show; ninja's progress line
# shows only on a terminal, and a build with nothing to do prints nothing.
#
# Usage: scripts/build.sh PRESET [-DNAME=VALUE...]
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/build-lock.sh
preset="$1"
shift
dir="build/$preset${RAYLIB_STARTER_BUILD_SUFFIX:-}"
lock_build_folder "$dir"

needs_configure() {
    [[ -f "$dir/build.ninja" && -f "$dir/CMakeCache.txt" ]] || return 0
    [[ ! CMakePresets.json -nt "$dir/CMakeCache.txt" ]] || return 0
    local arg
    for arg in "$@"; do
        [[ "$arg" =~ ^-D([A-Za-z0-9_]+)(:[A-Z]+)?=(.*)$ ]] || continue
        [[ "$(sed -n "s/^${BASH_REMATCH[1]}:[A-Z]*=//p" "$dir/CMakeCache.txt")" == "${BASH_REMATCH[3]}" ]] || return 0
    done
    return 1
}

# A build keeps its tests in or out when it is configured again, as run.sh
# or test.sh left it, unless asked: the presets ask for them.
options=("$@")
if [[ -f "$dir/CMakeCache.txt" ]] && ! printf '%s\n' "$@" | grep -q '^-DBUILD_TESTING[:=]'; then
    testing="$(sed -n 's/^BUILD_TESTING:[A-Z]*=//p' "$dir/CMakeCache.txt")"
    [[ -z "$testing" ]] || options+=("-DBUILD_TESTING=$testing")
fi

if needs_configure "${options[@]}"; then
    mkdir -p "$dir"
    if ! cmake --preset "$preset" "${options[@]}" >"$dir/configure.log" 9>&-; then
        echo "build: configuring $preset failed; its full output is in $dir/configure.log" >&2
        exit 1
    fi
fi

if [[ -t 2 && -z "${CI:-}" ]]; then
    if cmake --build --preset "$preset" -- -n 9>&- | grep -qx 'ninja: no work to do\.'; then
        exit 0
    fi
    cmake --build --preset "$preset" >&2 9>&-
else
    cmake --build --preset "$preset" -- --quiet 9>&- | sed '/^ninja: no work to do\.$/d' >&2
fi
