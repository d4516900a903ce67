#!/usr/bin/env bash
# Moves a raylib game in as it is: in a scratch copy of the starter, kept as
# a user's own game (kept-edits.sh), the small game in own-main-game/ takes
# source/app.cpp's place among the program's sources. It is written the way
# raylib's games are, with a main of its own, a screen manager, a
# PLATFORM_WEB block around emscripten_set_main_loop and its texture in
# resources/, and it is no longer the placeholder: tests/placeholder* go.
# Then every target's suite passes on it, and it finds its texture from
# another working directory and from its installed tree. The copy is
# build/own-main-game, or the directory given.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
exec >&2
root="$PWD"
game="$(realpath -m "${1:-build/own-main-game}")"

step() { echo "== own main: $*"; }
source proof/kept-edits.sh
source proof/game-checks.sh
name=own_main

scripts/setup.sh python3

step "a copy of the starter in $game, kept as $name, with the game moved in"
copy_starter "$game"
cd "$game"
keep_as_own_game "$name"
rm source/app.cpp tests/placeholder*
cp "$root"/proof/own-main-game/source/* source/
make_tile resources/tile.png
sources="$(cd "$root/proof/own-main-game" && find source -name '*.cpp' | LC_ALL=C sort | tr '\n' ' ')"
sed -i "s|^add_executable(\${PROJECT_NAME} source/app.cpp)\$|add_executable(\${PROJECT_NAME} ${sources% })|" CMakeLists.txt
grep -q "^add_executable(\${PROJECT_NAME} source/main.cpp " CMakeLists.txt || {
    echo "own main: found no add_executable line of source/app.cpp to replace in CMakeLists.txt" >&2
    exit 1
}

for preset in dev windows-ci web-ci arm64-ci; do
    step "the $preset suite"
    # The cases that build the program again as another form of it are the starter's own suites'.
    scripts/test.sh "$preset" -DTESTS_BUILD_VARIANTS=OFF
done

step "the texture, wherever the game is started from"
expect_texture "from another working directory" "$game/scripts/with-xvfb.sh" "$game/build/dev/$name"
cmake --install build/dev --prefix "$game/dist/tree" >/dev/null
expect_texture "from the installed tree" "$game/scripts/with-xvfb.sh" "$game/dist/tree/bin/$name"
