#!/usr/bin/env bash
# Grows the starter into a small game in a scratch copy, with the first edits
# its user makes: those of a kept game (kept-edits.sh: proof/ deleted, the
# game renamed), then grown-game/game.patch (the frame loop of
# frame_loop.hpp in place of the line, a new title and size, a second source
# file, a texture and a sound in resources/ and a header-only library in
# third_party/), and the placeholder's own cases deleted, tests/placeholder*,
# as the game is no longer the placeholder. Then runs the game's suites on Linux (GCC, and the
# sanitizers), under wine, under qemu and in the browser, and checks that the
# texture loads from another working directory, from the installed tree, from
# the unpacked .zip and from the published page, each of which holds the
# program by its new name, and that Ctrl+C under scripts/with-xvfb.sh closes
# it with status 0. The copy is "build/grown game é", whose space
# and non-ASCII letter every path in the build and the tests must take, or
# the directory given.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
exec >&2
root="$PWD"
game="$(realpath -m "${1:-build/grown game é}")"

step() { echo "== grown game: $*"; }
source proof/kept-edits.sh
source proof/game-checks.sh
name=my_game

# What the edits and checks below take, besides each suite's own setup.
scripts/setup.sh patch python3 unzip

step "a copy of the starter in $game, kept as $name, with the game's edits"
copy_starter "$game"
cd "$game"
# patch, not git apply, which would skip every path inside this clone's build/.
patch --quiet --strip=1 <"$root/proof/grown-game/game.patch"
rm tests/placeholder*
keep_as_own_game "$name"
make_tile resources/tile.png
# A 0.2 s beep at 440 Hz, 16-bit mono, for the sound it plays.
python3 - resources/beep.wav <<'PY'
import math, struct, sys, wave
rate = 22050
with wave.open(sys.argv[1], "wb") as beep:
    beep.setnchannels(1)
    beep.setsampwidth(2)
    beep.setframerate(rate)
    beep.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / rate)))
                              for i in range(rate // 5)))
PY

for preset in dev sanitize windows-ci web-ci arm64-ci; do
    step "the $preset suite"
    # The cases of the scripts and the build's CMake code, which the game's
    # edits do not change, are the kept project's dev suite's. Of the game's
    # other forms, the Windows suite builds its GUI program; its DRM build
    # is the starter's own case, and its sources are the arm64 suite's.
    options=(-DTESTS_OF_TOOLS=OFF)
    [[ "$preset" == windows-ci ]] || options+=(-DTESTS_BUILD_VARIANTS=OFF)
    scripts/test.sh "$preset" "${options[@]}"
done


step "the texture, wherever the game is started from"
expect_texture "from another working directory" "$game/scripts/with-xvfb.sh" "$game/build/dev/$name"
cmake --install build/dev --prefix "$game/dist/tree" >/dev/null
expect_texture "from the installed tree" "$game/scripts/with-xvfb.sh" "$game/dist/tree/bin/$name"
cmake --build --preset windows-ci --target package >/dev/null
mkdir -p dist/zip
unzip -q -o build/windows-ci/*.zip -d dist/zip
exe="$(find "$game/dist/zip" -name "$name.exe")"
if [[ -z "$exe" ]]; then
    echo "grown game: the Windows archive holds no $name.exe" >&2
    exit 1
fi
expect_texture "from the unpacked .zip" "$game/scripts/with-xvfb.sh" "$game/targets/windows/wine-run.sh" "$exe"
cmake --install build/web-ci --prefix "$game/dist/page" >/dev/null
for file in "$name.html" "$name.js" "$name.wasm"; do
    if [[ ! -f "dist/page/bin/$file" ]]; then
        echo "grown game: the published page has no $file" >&2
        exit 1
    fi
done
expect_texture "in the published page" env NODE_PATH="$game/build/web-ci/_deps/browser/node_modules" \
    node "$game/targets/web/scripts/browser.js" "$game/dist/page/bin/$name.html"

step "Ctrl+C under the private Xvfb"
# A terminal sends it to its foreground process group: here, a job's own
# group, which job control gives it, without the ignored SIGINT of a
# background command in a script.
out="$(mktemp)"
err="$(mktemp)"
set -m
scripts/with-xvfb.sh "build/dev/$name" >"$out" 2>"$err" &
group=$!
set +m
# raylib logs the frame rate as the frame loop begins.
for _ in $(seq 600); do
    if grep -q 'TIMER: Target time per frame' "$err" || ! kill -0 "$group" 2>/dev/null; then
        break
    fi
    sleep 0.05
done
sleep 1
# A game that has ended already is reported below with its status.
kill -INT -- "-$group" 2>/dev/null || true
status=0
wait "$group" || status=$?
if ((status != 0)); then
    echo "grown game: after Ctrl+C it ended with status $status, saying:" >&2
    cat "$out" "$err" >&2
    exit 1
fi
rm -f "$out" "$err"
echo "Ctrl+C closes the game, with status 0"
