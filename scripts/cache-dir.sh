#!/usr/bin/env bash
# Prints the folder outside the clone where the project keeps what it reuses
# between builds and clones (raylib's pinned source, what a target's tools keep): the
# environment's RAYLIB_CACHE_DIR, else raylib-starter in XDG_CACHE_HOME, else
# in ~/.cache. An empty variable counts as unset. This is the one rule: the
# scripts run this, and so does cmake/RaylibFetch.cmake for the CMake option
# of the same name, which a configure's -DRAYLIB_CACHE_DIR overrides.
set -euo pipefail

if [[ -n "${RAYLIB_CACHE_DIR:-}" ]]; then
    echo "$RAYLIB_CACHE_DIR"
elif [[ -n "${XDG_CACHE_HOME:-}" ]]; then
    echo "$XDG_CACHE_HOME/raylib-starter"
elif [[ -n "${HOME:-}" ]]; then
    echo "$HOME/.cache/raylib-starter"
else
    echo "cache-dir: none of RAYLIB_CACHE_DIR, XDG_CACHE_HOME and HOME is set; set RAYLIB_CACHE_DIR to a folder" \
        "for the project's cache" >&2
    exit 1
fi
