#!/usr/bin/env bash
# Proves each target with each raylib users bring besides the pinned one
# (cmake/RaylibFetch.cmake), which every other suite tests: raylib 6.0 on
# Linux installed and found as a CMake package (with the native Wayland
# tests) and installed and found by pkg-config alone; then raylib 6.0
# chosen in the project's line, RAYLIB_VERSION in CMakeLists.txt, of a copy
# of it, on Linux, Windows and arm64, with their suites, and its DRM build,
# which has no suite here, and raylib 5.5 so chosen on Linux: on the other
# targets, 5.5 is the libraries game's (libraries-game.sh). Their release
# tarballs stand for what raylib publishes: git archives of its tags, served
# on this machine as a file:// mirror with their own SHA-256. Debian 12's
# Emscripten takes neither for the web: the refusal is a case of
# proof/tests, and fresh-systems.sh's Debian 13 runs 6.0's web suite and the
# libraries game's page. raylib 6.0 and GLFW 3.4
# are built once from the archives in SOURCES (default: ../shared/third-party),
# cached outside the clone.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
sources="${1:-../shared/third-party}"

say() { echo "raylib-matrix: $*" >&2; }
source proof/game-checks.sh

if [[ ! -d "$sources" ]]; then
    say "$sources is absent, so the raylib 6.0 and 5.5 legs are skipped; the pinned raylib is tested by every other suite"
    exit 0
fi

# GLFW with Wayland, and the compositor its tests run on; the DRM build's libraries.
scripts/setup.sh --tests libwayland-dev wayland-protocols libxkbcommon-dev weston
scripts/setup.sh --drm
cache="$(scripts/cache-dir.sh)/third-party-raylib"
proof/third-party-raylib.sh "$sources" "$cache"

# The mirror's tarballs and their SHA-256 sums, as a user names them.
mirrored="e495669a187925fef0d0aa5482ef4f56446c8a855eca38adb75012d812b0f159  raylib-5.5-src.tar.gz
b0f73f590d278a8e56945a561db71ab290138720a992c343d802283e3d09a5c7  raylib-6.0-src.tar.gz"
mirror="$(mktemp -d)"
trap 'rm -rf "$mirror"' EXIT
cut -c67- <<<"$mirrored" | while read -r tarball; do cp "$sources/$tarball" "$mirror/"; done
(cd "$mirror" && sha256sum --quiet --strict -c - <<<"$mirrored") >&2 || {
    say "the raylib tarballs in $sources do not have the SHA-256 sums this script names"
    exit 1
}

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
# The DRM build, which has no suite here.
drm_build() {
    local name="$1" start=$SECONDS
    say "the DRM build with $name"
    scripts/build.sh drm-ci
    say "the DRM build with $name passed in $((SECONDS - start)) s"
}
# A copy of the project for each version, made anew, whose line chooses it,
# as a user changes the line.
for version in 5.5 6.0; do
    copy="build/raylib-$version-chosen"
    copy_starter "$copy"
    sed -i "s/^set(RAYLIB_VERSION [0-9.]*)\$/set(RAYLIB_VERSION $version)/" "$copy/CMakeLists.txt"
    grep -qx "set(RAYLIB_VERSION $version)" "$copy/CMakeLists.txt" || {
        say "found no set(RAYLIB_VERSION ...) line to change in CMakeLists.txt"
        exit 1
    }
done
# Runs the command in the copy that chooses the version, which it fetches
# from the mirror, as on a machine that has the tarball.
chosen() {
    local version="$1"
    shift
    (
        cd "build/raylib-$version-chosen"
        RAYLIB_URL="file://$mirror/raylib-$version-src.tar.gz"
        RAYLIB_SHA256="$(grep -F " raylib-$version-src.tar.gz" <<<"$mirrored" | cut -c1-64)"
        export RAYLIB_URL RAYLIB_SHA256
        "$@"
    )
}
# Linux with raylib 6.0 installed in each form.
suite "raylib 6.0 installed, found as a CMake package, with the Wayland tests" ci --raylib "$cache/installed" \
    -DTEST_WAYLAND=ON
suite "raylib 6.0 installed, found by pkg-config alone" ci --raylib "$cache/pkgconfig-only"
# Each target with raylib 6.0 chosen in the project's line, and Linux with 5.5.
chosen 5.5 suite "raylib 5.5 chosen in CMakeLists.txt" ci
chosen 6.0 suite "raylib 6.0 chosen in CMakeLists.txt" ci
chosen 6.0 suite "raylib 6.0 chosen in CMakeLists.txt" windows-ci
chosen 6.0 suite "raylib 6.0 chosen in CMakeLists.txt" arm64-ci
chosen 6.0 drm_build "raylib 6.0 chosen in CMakeLists.txt"
say "the pinned raylib is tested by every other suite"
