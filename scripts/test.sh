#!/usr/bin/env bash
# Sets up, builds and runs the tests with the named test preset (default:
# dev), or with the test preset of the target named (its folder in targets/), as
# scripts/run.sh takes it (--NAME works too). Each test starts its own X
# server, so no display is needed; the web preset's tests start their own
# browsers, Chromium headless and Firefox in a window on the tests' X server. All of it goes to standard error, ending with ctest's summary.
# --raylib PATH runs them against the raylib at PATH: a source tree, or the
# prefix of an installed raylib; its build goes to build/<preset>-raylib-<name>.
# --build-suffix SUFFIX builds in build/<preset>SUFFIX instead, for a suite
# with other settings beside the preset's own.
# Arguments of the form -DNAME=VALUE are passed on to the configure.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/targets.sh

# The test presets' names, once cmake is there to list them.
test_presets() {
    if command -v cmake >/dev/null; then
        cmake --list-presets=test | sed -n 's/^  "\([^"]*\)".*/\1/p'
    fi
}
usage() {
    local names
    mapfile -t names < <(test_presets)
    echo "test: $1; use scripts/test.sh [PRESET | TARGET] [--raylib SOURCE_TREE_OR_PREFIX] [--build-suffix SUFFIX] [-DNAME=VALUE...]" \
        "${names[*]:+with PRESET one of: ${names[*]},} and TARGET one of: $(target_names | tr '\n' ' ' | sed 's/ $//')" >&2
    exit 2
}
preset=dev
raylib=""
suffix=""
configure=()
while (($# > 0)); do
    case "$1" in
    --raylib)
        (($# >= 2)) || usage "--raylib needs a path"
        raylib="$2"
        shift 2
        ;;
    --build-suffix)
        (($# >= 2)) || usage "--build-suffix needs a suffix"
        suffix="$2"
        shift 2
        ;;
    -D*)
        configure+=("$1")
        shift
        ;;
    --*) [[ -n "$(target_field "${1#--}" presets)" ]] || usage "unknown option $1" ;&
    [!-]*)
        preset="${1#--}"
        # A target's name stands for its test preset.
        if [[ -n "$(target_field "$preset" presets)" ]]; then
            target="$preset"
            preset="$(target_field "$target" test)"
            if [[ -z "$preset" ]]; then
                echo "test: the $target build has no suite on this machine (its row, targets/$target/target.txt, gives it no test preset);" \
                    "scripts/build.sh $(target_field "$target" presets | sed -n 1p) builds it" >&2
                exit 2
            fi
        fi
        shift
        ;;
    *) usage "unknown option $1" ;;
    esac
done

check_preset() {
    local names
    mapfile -t names < <(test_presets)
    if [[ " ${names[*]} " != *" $preset "* ]]; then
        echo "test: there is no test preset named \"$preset\"; use one of: ${names[*]}" >&2
        exit 2
    fi
}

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
    suffix="${suffix:--raylib-$(basename "$raylib")-$(echo "$raylib" | sha256sum | cut -c1-8)}"
fi

# A cross build needs its own tools, which its target's row names.
setup_options=(--tests)
mapfile -t -O 1 setup_options < <(target_field "$(target_with presets "$preset")" setup)
# cmake knows the presets; on a fresh machine it comes with setup.
if command -v cmake >/dev/null; then
    check_preset
    scripts/setup.sh "${setup_options[@]}"
else
    scripts/setup.sh "${setup_options[@]}"
    check_preset
fi
# The build and its tests, with nobody else's run in the folder meanwhile.
source scripts/build-lock.sh
dir="build/$preset$suffix"
lock_build_folder "$dir"
scripts/build.sh --build-suffix "$suffix" "$preset" -DBUILD_TESTING=ON "${configure[@]}"
# A prefix without a usable raylib would quietly fall back to the pinned one.
configure_log="$dir/configure.log"
if [[ -n "$prefix" ]] && ! grep "^-- raylib: .*, installed, " "$configure_log" | grep -qF -- "$prefix/"; then
    echo "test: no shared raylib was found under $prefix (as a CMake package or by pkg-config) of a version" \
        "the project takes: 2.5 or newer, or the one RAYLIB_VERSION in CMakeLists.txt chooses where that is not" \
        "the default" >&2
    exit 1
fi
# The presets name the build folder with the suffix.
RAYLIB_STARTER_BUILD_SUFFIX="$suffix" ctest --preset "$preset" >&2 9>&-
