#!/usr/bin/env bash
# A game with a larger window than the placeholder's on the Windows suite: in
# a scratch copy of the starter, the placeholder's window is WIDTH x HEIGHT
# and a frame loop runs in it until it is asked to close, and the
# placeholder's own cases go (tests/placeholder*), as it is no longer the
# placeholder. The suite then holds it to what any game does: its window
# opens at that size, and closes when asked. The copy is
# "build/sized game WIDTHxHEIGHT"; --raylib takes the suite to that raylib.
# Usage: proof/sized-game.sh WIDTH HEIGHT [--raylib SOURCE_TREE]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
exec >&2

if ! { (($# == 2)) || { (($# == 4)) && [[ "$3" == --raylib ]]; }; } ||
    [[ ! "$1" =~ ^[1-9][0-9]*$ || ! "$2" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: proof/sized-game.sh WIDTH HEIGHT [--raylib SOURCE_TREE]" >&2
    exit 2
fi
width="$1" height="$2"
shift 2
game="$PWD/build/sized game ${width}x$height"

step() { echo "== sized game: $*"; }
source proof/game-checks.sh

step "a copy of the starter in $game, its window ${width} x $height with a frame loop"
copy_starter "$game"
cd "$game"
rm tests/placeholder*
replace_line source/app.cpp "constexpr int window_width = 600;" "constexpr int window_width = $width;"
replace_line source/app.cpp "constexpr int window_height = 600;" "constexpr int window_height = $height;"
replace_line source/app.cpp '#include "os.hpp"' '#include "frame_loop.hpp"' '#include "os.hpp"'
replace_line source/app.cpp "        CloseWindow();" \
    "        run_frame_loop([] {" \
    "            BeginDrawing();" \
    "            ClearBackground(RAYWHITE);" \
    "            DrawText(\"Hello\", 20, 20, 20, DARKGRAY);" \
    "            EndDrawing();" \
    "        });" \
    "        CloseWindow();"

step "the windows-ci suite"
# The cases of the scripts and the build's CMake code, and those that build
# the program again as another form of it, do not depend on the window: CI ran them.
scripts/test.sh windows-ci -DTESTS_OF_TOOLS=OFF -DTESTS_BUILD_VARIANTS=OFF "$@"
