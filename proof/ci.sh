#!/usr/bin/env bash
# The legs on this machine that prove the starter itself rather than the game
# grown from it: what a game keeps standing on its own, two targets removed
# in one step, two suites at once,
# the cases that wait on a page or a window on a crowded machine, the suite
# with a raylib for OpenGL 2.1 and with Clang, raylib 6.0 in each form a user
# may bring it and raylib 5.5, on each target that takes them, the starter
# grown into a small game, a raylib game with its own main moved in, a game
# with libraries that come with their sources, a larger window on the
# Windows suite, a page with large assets, and the release made twice and run
# from its artifacts. The fresh Debian systems run beside them, from
# fresh-systems.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# Those suites leave out the cases that build the project again as another
# form of it, and those of the scripts and the build's CMake code: the dev
# suite runs them, and the build's settings do not change them.
only_this_build=(-DTESTS_BUILD_VARIANTS=OFF -DTESTS_OF_TOOLS=OFF)
proof/kept-project.sh
# Two targets removed in one step, and what is left of CI, with the release.
proof/removed-targets.sh
# Two Windows suites at once, as two clones' would run: each has its own wine.
proof/side-by-side.sh windows-ci
# The cases that wait on a page or a window, on a machine crowded with CPU hogs.
proof/crowded.sh
# A raylib for OpenGL 2.1 passes the whole suite on a display that offers 2.1, in a build directory of its own.
MESA_GL_VERSION_OVERRIDE=2.1 scripts/test.sh ci --build-suffix -gl21 -DRAYLIB_OPENGL_VERSION=2.1 "${only_this_build[@]}"
# The ci suite with Clang, in a build directory of its own.
scripts/setup.sh clang
CC=clang CXX=clang++ scripts/test.sh ci --build-suffix -clang "${only_this_build[@]}"
proof/raylib-matrix.sh ../shared/third-party
proof/memcheck.sh

# The starter grown into a small game, on every target.
proof/grown-game.sh
# A raylib game with a main of its own moved in as it is, on every target.
proof/own-main-game.sh
# A game with libraries that come with their sources, on raylib 5.5, on every target and in the release.
proof/libraries-game.sh ../shared/third-party
# A game with a 1280 x 720 window on the Windows suite, whose desktop must fit it.
proof/sized-game.sh 1280 720
# A page that holds about 20 MB of assets, in both browsers.
proof/large-assets.sh
# The release from two clones, the same bytes, each artifact run as a player gets it.
proof/release.sh
