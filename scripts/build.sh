#!/usr/bin/env bash
# Configures and builds a preset, with everything on standard error. The build
# is configured when it has none yet, when a presets file changed since, so
# that it takes the presets' new settings, or when a -DNAME=VALUE argument
# differs from its cache; it keeps its tests in or out, unless an argument
# says. Configure's status lines go to build/<preset>/configure.log, so that
# only its notes, warnings and errors show (the log holds them too); ninja's
# progress line shows only on a terminal, and a build with nothing to do
# prints nothing. A file of the project dated ahead of the clock stops it
# before the build.
#
# Usage: scripts/build.sh [--build-suffix SUFFIX] PRESET [-DNAME=VALUE...]
# SUFFIX ends the build folder's name, build/<preset>SUFFIX, for a build of
# the preset with other settings beside the preset's own.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/build-lock.sh

# A file dated ahead of the clock, as in a tree unpacked on a machine whose
# clock is behind, looks changed to every build: CMake would configure again
# and again, and ninja rebuild it on every run. Builds are left out: what
# they hold was dated by this clock.
stop_at_files_ahead_of_the_clock() {
    local ahead now
    mapfile -t ahead < <(find . \( -path ./build -o -path './.*' \) -prune -o ! -type d \
        -newermt "@$((EPOCHSECONDS + 1))" -printf '%TY-%Tm-%Td %TH:%TM %P\n')
    ((${#ahead[@]} > 0)) || return 0
    now="$(printf '%(%Y-%m-%d %H:%M)T' -1)"
    local date="${ahead[0]:0:16}" file="${ahead[0]:17}"
    if ((${#ahead[@]} == 1)); then
        echo "build: $file is dated $date, ahead of this machine's clock ($now), so every build would find it" \
            "changed again; set the clock right, or date it now: touch $(printf %q "$file")" >&2
    else
        echo "build: ${#ahead[@]} files of the project, such as $file ($date), are dated ahead of this machine's" \
            "clock ($now), so every build would find them changed again; set the clock right, or date them now:" \
            "find $(printf %q "$PWD") -newermt now -exec touch {} +" >&2
    fi
    exit 1
}
stop_at_files_ahead_of_the_clock

suffix=""
if [[ "${1:-}" == --build-suffix ]]; then
    suffix="$2"
    shift 2
fi
preset="$1"
shift
dir="build/$preset$suffix"
lock_build_folder "$dir"
# The presets name the build folder with it, for cmake's commands below.
export RAYLIB_STARTER_BUILD_SUFFIX="$suffix"

needs_configure() {
    [[ -f "$dir/build.ninja" && -f "$dir/CMakeCache.txt" ]] || return 0
    local presets
    for presets in CMakePresets.json targets/*/presets.json; do
        [[ ! "$presets" -nt "$dir/CMakeCache.txt" ]] || return 0
    done
    local arg
    for arg in "$@"; do
        [[ "$arg" =~ ^-D([A-Za-z0-9_]+)(:[A-Z]+)?=(.*)$ ]] || continue
        [[ "$(sed -n "s/^${BASH_REMATCH[1]}:[A-Z]*=//p" "$dir/CMakeCache.txt")" == "${BASH_REMATCH[3]}" ]] || return 0
    done
    return 1
}

if needs_configure "$@"; then
    # A build keeps its tests in or out when it is configured again, as run.sh
    # or test.sh left it, unless asked: the presets ask for them.
    options=("$@")
    if [[ -f "$dir/CMakeCache.txt" ]] && ! printf '%s\n' "$@" | grep -q '^-DBUILD_TESTING[:=]'; then
        testing="$(sed -n 's/^BUILD_TESTING:[A-Z]*=//p' "$dir/CMakeCache.txt")"
        [[ -z "$testing" ]] || options+=("-DBUILD_TESTING=$testing")
    fi
    mkdir -p "$dir"
    log="$dir/configure.log"
    : >"$log"
    if ! { cmake --preset "$preset" "${options[@]}" 2>&1 >>"$log" | tee -a "$log" >&2; } 9>&-; then
        echo "build: configuring $preset failed; its full output is in $log" >&2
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
