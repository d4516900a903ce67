#!/usr/bin/env bash
# Builds raylib 6.0 and GLFW 3.4 from the checked source archives in SOURCES
# into OUT, once: later runs with the same archives and this same script find
# OUT complete and do nothing. OUT then holds the installed raylibs a user
# may bring:
#   installed/           GLFW 3.4 (static, X11 and Wayland) and a shared raylib 6.0, with
#                        their CMake packages and pkg-config files
#   pkgconfig-only/      the same install without any CMake package files
# Usage: proof/third-party-raylib.sh SOURCES OUT
set -euo pipefail

if (($# != 2)); then
    echo "usage: $0 SOURCES OUT" >&2
    exit 2
fi
sources="$(cd "$1" && pwd)"
out="$(realpath -m "$2")"
script="$(realpath "${BASH_SOURCE[0]}")"

say() { echo "third-party: $*" >&2; }

# The archives' SHA-256 sums are pinned here, not read from beside them.
pinned="c038d34200234d071fae9345bc455e4a8f2f544ab60150765d7704e08f3dac01  glfw3_3.4.orig.tar.gz
48063be6305afd417a7f44fc588b2f266354cb30c0073ba8fb503d5a0429688e  raylib_6.0+ds.orig.tar.gz"
(cd "$sources" && sha256sum --quiet --strict -c - <<<"$pinned") >&2 || {
    say "the archives in $sources do not have the pinned SHA-256 sums; refusing to build them"
    exit 1
}
stamp="$(cat - "$script" <<<"$pinned" | sha256sum | cut -d' ' -f1)"

mkdir -p "$(dirname "$out")"
# One build at a time; a second caller waits and then finds it done.
exec 9>"$out.lock"
flock 9
if [[ -f "$out/.stamp" && "$(<"$out/.stamp")" == "$stamp" ]]; then
    say "raylib 6.0 and GLFW 3.4 are already in $out"
    exit 0
fi

# Build beside OUT and move it into place whole, so an interrupted build never looks complete.
work="$(mktemp -d "$out.build-XXXXXX")"
trap 'rm -rf "$work"' EXIT
tar -xzf "$sources/glfw3_3.4.orig.tar.gz" -C "$work"
tar -xzf "$sources/raylib_6.0+ds.orig.tar.gz" -C "$work"
glfw_tree="$work/glfw-3.4"
raylib_tree="$work/raylib-6.0+ds"
stage="$work/out"
installed="$stage/installed"
mkdir -p "$stage"

build() {
    local name="$1" tree="$2" log="$work/build-$1.log"
    shift 2
    say "building $name"
    if ! {
        cmake -S "$tree" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$installed" -DCMAKE_INSTALL_LIBDIR=lib "$@" &&
            cmake --build "$work/build-$name" && cmake --install "$work/build-$name"
    } >"$log" 2>&1; then
        cat "$log" >&2
        say "building $name failed"
        exit 1
    fi
}
build "GLFW 3.4" "$glfw_tree" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DGLFW_BUILD_X11=ON -DGLFW_BUILD_WAYLAND=ON -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
build "raylib 6.0" "$raylib_tree" -DBUILD_SHARED_LIBS=ON -DUSE_EXTERNAL_GLFW=ON -DBUILD_EXAMPLES=OFF \
    -DCMAKE_PREFIX_PATH="$installed"

cp -a "$installed" "$stage/pkgconfig-only"
rm -rf "$stage/pkgconfig-only/lib/cmake"

# Package files record the prefix they were installed to; each copy names its own final place.
for prefix in installed pkgconfig-only; do
    grep -rlI "$installed" "$stage/$prefix" | xargs -r sed -i "s|$installed|$out/$prefix|g"
done

echo "$stamp" >"$stage/.stamp"
rm -rf "$out"
mv "$stage" "$out"
say "raylib 6.0 and GLFW 3.4 built in $out"
