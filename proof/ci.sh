#!/usr/bin/env bash
# The legs that prove the starter itself rather than the game grown from it:
# what a game keeps standing on its own, the quick start on fresh Debian
# systems, the cross targets' own setup there, the suite with Clang, and
# raylib 6.0 in each form a user may bring it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
proof/kept-project.sh
proof/fresh-debian.sh
# The cross targets' own setup on a fresh Debian 12, the oldest system the starter supports.
proof/fresh-debian.sh --as root --command "scripts/test.sh windows && scripts/test.sh web" 12
# The ci suite with Clang, in a build directory of its own.
scripts/setup.sh clang
CC=clang CXX=clang++ RAYLIB_STARTER_BUILD_SUFFIX=-clang scripts/test.sh ci
proof/raylib-matrix.sh ../shared/third-party
