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
# The arm64 setup the docs give, on a fresh Debian 12: the suite under qemu and the archive.
proof/fresh-debian.sh --as root --command "dpkg --add-architecture arm64 && apt-get update -qq && scripts/test.sh arm64 && cmake --build --preset arm64 --target package" 12
# A raylib for OpenGL 2.1 passes the whole suite on a display that offers 2.1, in a build directory of its own.
MESA_GL_VERSION_OVERRIDE=2.1 RAYLIB_STARTER_BUILD_SUFFIX=-gl21 scripts/test.sh ci -DRAYLIB_OPENGL_VERSION=2.1
# The ci suite with Clang, in a build directory of its own.
scripts/setup.sh clang
CC=clang CXX=clang++ RAYLIB_STARTER_BUILD_SUFFIX=-clang scripts/test.sh ci
proof/raylib-matrix.sh ../shared/third-party
