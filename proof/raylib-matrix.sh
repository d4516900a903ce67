#!/usr/bin/env bash
# Proves each target with each raylib users bring besides the pinned one
# (cmake/RaylibFetch.cmake), which every other suite tests: raylib 6.0 on
# Linux installed and found as a CMake package (with the native Wayland
# tests), installed and found by pkg-config alone, and as a source tree; then
# raylib 5.5 and 6.0 source trees on Linux (5.5), Windows and arm64, with
# their suites, and the DRM build of each, which has no suite here. Debian
# 12's Emscripten takes neither for the web: the refusal is a case of
# proof/tests, and fresh-systems.sh's Debian 13 runs both web suites.
# raylib 6.0 and GLFW 3.4 are built, and raylib 5.5 unpacked, once from the
# archives in SOURCES (default: ../shared/third-party), cached outside the clone.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
sources="${1:-../shared/third-party}"

say() { echo "raylib-matrix: $*" >&2; }

if [[ ! -d "$sources" ]]; then
    say "$sources is absent, so the raylib 6.0 and 5.5 legs are skipped; the pinned raylib is tested by every other suite"
    exit 0
fi

# GLFW with Wayland, and the compositor its tests run on; the DRM build's libraries.
scripts/setup.sh --tests libwayland-dev wayland-protocols libxkbcommon-dev weston
scripts/setup.sh --drm
cache="$(scripts/cache-dir.sh)/third-party-raylib"
proof/third-party-raylib.sh "$sources" "$cache"

# The suite of a test preset against a raylib.
suite() {
    local name="$1" preset="$2" start=$SECONDS
    shift 2
    say "the $preset suite against $name"
    # The cases that build the project again as another form of it, and those
    # of the scripts and the build's CMake code, do not depend on raylib: CI ran them.
    scripts/test.sh "$preset" -DTESTS_BUILD_VARIANTS=OFF -DTESTS_OF_TOOLS=OFF "$@"
    say "the $preset suite passed against $name in $((SECONDS - start)) s"
}
# The DRM build from a source tree, in a build directory of its own: it has no suite here.
drm_build() {
    local name="$1" tree="$2" start=$SECONDS
    say "the DRM build from $name"
    scripts/build.sh --build-suffix "-raylib-$(basename "$tree")" drm-ci "-DRAYLIB_SOURCE_DIR=$tree"
    say "the DRM build from $name passed in $((SECONDS - start)) s"
}
# Linux with raylib 6.0 in each form, and with raylib 5.5.
suite "raylib 6.0 installed, found as a CMake package, with the Wayland tests" ci --raylib "$cache/installed" \
    -DTEST_WAYLAND=ON
suite "raylib 6.0 installed, found by pkg-config alone" ci --raylib "$cache/pkgconfig-only"
suite "a raylib 6.0 source tree" ci --raylib "$cache/raylib-source"
suite "a raylib 5.5 source tree" ci --raylib "$cache/raylib-5.5-source"
# Windows, arm64 and DRM: the cross builds take raylib as a source tree only.
# raylib 6.0 under wine is left out: on a loaded 2-core machine one of its
# runs ended in wine's "Unhandled page fault" as its window closed.
suite "a raylib 5.5 source tree" windows-ci --raylib "$cache/raylib-5.5-source"
suite "a raylib 5.5 source tree" arm64-ci --raylib "$cache/raylib-5.5-source"
suite "a raylib 6.0 source tree" arm64-ci --raylib "$cache/raylib-source"
drm_build "a raylib 5.5 source tree" "$cache/raylib-5.5-source"
drm_build "a raylib 6.0 source tree" "$cache/raylib-source"
say "the pinned raylib is tested by every other suite"
