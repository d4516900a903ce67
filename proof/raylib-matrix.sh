#!/usr/bin/env bash
# Runs the whole test suite against raylib 6.0 as users bring it: installed
# and found as a CMake package (with the native Wayland tests), installed and
# found by pkg-config alone, and as a source tree. raylib 6.0 and GLFW 3.4 are
# built once from the archives in SOURCES (default: ../shared/third-party)
# and cached outside the clone. The pinned raylib (cmake/RaylibFetch.cmake)
# is the one every other suite tests.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
sources="${1:-../shared/third-party}"

say() { echo "raylib-matrix: $*" >&2; }

if [[ ! -d "$sources" ]]; then
    say "$sources is absent, so the raylib 6.0 legs (installed, pkg-config only, source tree, Wayland) are skipped;" \
        "the pinned raylib is tested by every other suite"
    exit 0
fi

# GLFW with Wayland, and the compositor its tests run on.
scripts/setup.sh --tests libwayland-dev wayland-protocols libxkbcommon-dev weston
cache="$(scripts/cache-dir.sh)/third-party-raylib-6.0"
proof/third-party-raylib.sh "$sources" "$cache"

leg() {
    local name="$1" start=$SECONDS
    shift
    say "the suite against $name"
    # The cases that build the project again as another form of it, and those
    # of the scripts and the build's CMake code, do not depend on raylib: CI ran them.
    scripts/test.sh ci -DTESTS_BUILD_VARIANTS=OFF -DTESTS_OF_TOOLS=OFF "$@"
    say "the suite passed against $name in $((SECONDS - start)) s"
}
leg "raylib 6.0 installed, found as a CMake package, with the Wayland tests" --raylib "$cache/installed" \
    -DTEST_WAYLAND=ON
leg "raylib 6.0 installed, found by pkg-config alone" --raylib "$cache/pkgconfig-only"
leg "a raylib 6.0 source tree" --raylib "$cache/raylib-source"
say "the pinned raylib is tested by every other suite"
