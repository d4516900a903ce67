#!/usr/bin/env bash
# Runs the checks of this machine's build, stopping at the first that finds
# something: formatting, the docs against the tree, a warnings-as-errors
# build, clang-tidy, cppcheck, the tests under the sanitizers, gdb on the
# debug build, the dev program under valgrind's memcheck, and last the tests
# of the hardened build. CI runs it and more (docs/ci.md).
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
# Every check talks to standard error: nothing here is the program's own output.
exec >&2
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/targets.sh

step() { echo "== check: $*" >&2; }

scripts/setup.sh --checks --debuggers
# Code in third_party/ keeps its authors' style.
mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp' ':!third_party/')

# The pinned version, since each formats differently.
clang_format="$(pinned_tool clang-format)"
step "formatting ($clang_format)"
"$clang_format" --dry-run --Werror "${sources[@]}"

step "docs: every name and link in README.md and docs/ is in the tree"
scripts/docs-check.sh

step "build with warnings as errors"
scripts/build.sh ci -DBUILD_TESTING=ON

step "clang-tidy"
# This machine's target; CI runs it on the cross builds too, once they are built.
scripts/clang-tidy.sh ci

step "cppcheck"
cppcheck --std=c++17 --language=c++ -I build/ci/_deps/raylib/install/include \
    --enable=warning,style,performance,portability --inconclusive \
    --suppress=missingIncludeSystem --suppress='*:build/*' \
    --error-exitcode=1 --quiet source/ $(git ls-files 'targets/*.cpp' ':!targets/*/host-tests/*')

step "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# The cases that build the project again as another form of it (the DRM
# target, the Windows GUI program) and those of the scripts and the build's
# CMake code are the dev suite's, scripts/test.sh's: neither the sanitizers
# nor the hardening change what they test.
only_this_build=(-DTESTS_BUILD_VARIANTS=OFF -DTESTS_OF_TOOLS=OFF)
scripts/test.sh sanitize "${only_this_build[@]}"

step "gdb on the debug build: it steps through a game's frame and shows every local"
scripts/test.sh debug "${only_this_build[@]}"

step "the dev program under valgrind's memcheck: no leak, no memory error"
# With its tests, which scripts/clangd-check.sh expects of the dev build.
scripts/build.sh dev -DBUILD_TESTING=ON
# On a private Xvfb, as the tests run, where a game's window is closed once it has been open a while.
env -u DISPLAY scripts/run.sh --valgrind

step "tests, with the hardening of the release build"
scripts/test.sh ci "${only_this_build[@]}"
