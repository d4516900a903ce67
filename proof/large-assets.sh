#!/usr/bin/env bash
# A game whose page holds about 20 MB of assets at once, in both browsers: in
# a scratch copy of the starter, resources/ holds five 1024 x 1024 images of
# noise, 4 MB each as PNG, made here, and the placeholder loads all of them
# into memory once its window is open, before it closes it. The page's checks
# that it ends with status 0 and raises no page error (targets/web/tests/page_test.js)
# then run in Chromium and in Firefox, as the web suite runs them. The same
# page with a fixed heap of 16 MB, every page's before WEB_HEAP, which such a game
# outgrows, must end in its out-of-memory abort instead, so that the game is
# known to need the heap it is given. The copy is "build/large assets".
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
exec >&2

step() { echo "== large assets: $*"; }
source proof/game-checks.sh
game="$PWD/build/large assets"
images=5
build="$game/build/web-ci"

scripts/setup.sh --tests --web python3

step "a copy of the starter in $game that loads $images images of 4 MB"
copy_starter "$game"
cd "$game"
mkdir -p resources
python3 - resources "$images" <<'PY'
import random, struct, sys, zlib
folder, count = sys.argv[1], int(sys.argv[2])
size = 1024
noise = random.Random(0)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
for index in range(count):
    rows = b"".join(b"\0" + noise.randbytes(size * 4) for _ in range(size))
    with open(f"{folder}/noise-{index}.png", "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))
PY
replace_line source/app.cpp "#include <exception>" "#include <exception>" "#include <vector>"
replace_line source/app.cpp "        CloseWindow();" \
    "        std::vector<Image> assets;" \
    "        for (int index = 0; index < $images; ++index) {" \
    "            const char* file = TextFormat(\"resources/noise-%d.png\", index);" \
    "            assets.push_back(LoadImage(file));" \
    "            if (assets.back().data == nullptr) {" \
    "                throw Failure(\"could not load \", file);" \
    "            }" \
    "        }" \
    "        for (const Image& image : assets) {" \
    "            UnloadImage(image);" \
    "        }" \
    "        CloseWindow();"

# The suite's page checks alone: the program's other cases are the web suite's.
checks='^web\.(chromium|firefox)\.(exit-status-0|no-page-errors)$'
step "the page's checks in both browsers: $checks"
cmake --preset web-ci -B "$build" -DBUILD_TESTING=ON -DTESTS_OF_TOOLS=OFF -DTESTS_BUILD_VARIANTS=OFF >/dev/null
cmake --build "$build" --target app >/dev/null
if (($(ctest --test-dir "$build" -N -R "$checks" | grep -c 'Test *#') != 4)); then
    echo "large assets: the web suite has no four page checks matching $checks" >&2
    exit 1
fi
ctest --test-dir "$build" -R "$checks" --output-on-failure

step "the same page with a fixed heap of 16 MB"
cmake -B "$build" -DWEB_HEAP=16MB >/dev/null
cmake --build "$build" --target app >/dev/null
status=0
NODE_PATH="$build/_deps/browser/node_modules" node targets/web/scripts/browser.js "$build/app.html" >"$build/16MB.log" 2>&1 ||
    status=$?
if ((status == 0)) || ! grep -q 'Aborted(OOM)' "$build/16MB.log"; then
    echo "large assets: with a 16 MB heap the page ended with status $status, without running out of memory:" >&2
    cat "$build/16MB.log" >&2
    exit 1
fi
echo "with a 16 MB heap the page runs out of memory (status $status), as it must"
