#!/usr/bin/env bash
# Sets up, builds and runs the tests with the named preset (default: dev).
# Each test starts its own X server, so no display is needed.
# --raylib PATH runs them against the raylib at PATH: a source tree, or the
# prefix of an installed raylib; its build goes to build/<preset>-raylib-<name>.
# Arguments of the form -DNAME=VALUE are passed on to the configure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

usage() {
    echo "usage: scripts/test.sh [PRESET] [--raylib SOURCE_TREE_OR_PREFIX] [-DNAME=VALUE...]" >&2
    exit 2
}
preset=dev
raylib=""
configure=()
while (($# > 0)); do
    case "$1" in
    --raylib)
        (($# >= 2)) || usage
        raylib="$2"
        shift 2
        ;;
    -D*)
        configure+=("$1")
        shift
        ;;
    -*) usage ;;
    *)
        preset="$1"
        shift
        ;;
    esac
done

prefix=""
if [[ -n "$raylib" ]]; then
    if [[ ! -d "$raylib" ]]; then
        echo "test: --raylib $raylib is not a directory" >&2
        exit 2
    fi
    raylib="$(cd "$raylib" && pwd)"
    if [[ -f "$raylib/CMakeLists.txt" && -f "$raylib/src/raylib.h" ]]; then
        configure+=("-DRAYLIB_SOURCE_DIR=$raylib")
    else
        prefix="$raylib"
        configure+=("-DCMAKE_PREFIX_PATH=$prefix" -DRAYLIB_USE_INSTALLED=ON -DRAYLIB_SOURCE_DIR=)
    fi
    # A build directory of its own, named after the raylib, so that setups never share one.
    RAYLIB_STARTER_BUILD_SUFFIX="-raylib-$(basename "$raylib")-$(echo "$raylib" | sha256sum | cut -c1-8)"
    export RAYLIB_STARTER_BUILD_SUFFIX
fi

scripts/setup.sh --tests
configure_log="$(mktemp)"
trap 'rm -f "$configure_log"' EXIT
cmake --preset "$preset" -DBUILD_TESTING=ON "${configure[@]}" | tee "$configure_log"
# A prefix without a usable raylib would quietly fall back to the pinned one.
if [[ -n "$prefix" ]] && ! grep -qF -- "$prefix/" <(grep "^-- raylib: .*, installed, " "$configure_log"); then
    echo "test: no shared raylib was found under $prefix (as a CMake package or by pkg-config)" >&2
    exit 1
fi
cmake --build --preset "$preset"
ctest --preset "$preset"
