#!/usr/bin/env bash
# Proves the way in for libraries that come with their sources
# (cmake/ThirdParty.cmake) on the small game in libraries-game/: in a
# scratch copy of the starter kept as a user's game (kept-edits.sh), raylib
# 5.5, raygui 4.0, Dear ImGui 1.92.7 with rlImGui (its Raylib_5_5 tag) and
# Box2D 3.1.1 are unpacked into third_party/ from the checked archives in
# SOURCES, the copy's presets build that raylib, and the game takes
# source/app.cpp's place, with the placeholder's cases gone. Then, with no
# PRESET named: the dev suite, the windows-ci and arm64-ci suites (warnings
# as errors), the drm-ci build, the formatting and clangd checks, which see
# only the game's code, and the release of every target but the web, each
# artifact holding every library's notice and nothing else of theirs (no
# header, static library or CMake package). With PRESETs, those suites
# alone, and for web-ci the page's release, checked as the others: the web's
# runs where its target can build raylib 5.5 (Debian 13; fresh-systems.sh).
# The copy is build/libraries-game.
# Usage: proof/libraries-game.sh SOURCES [PRESET...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
exec >&2
root="$PWD"
if (($# < 1)); then
    echo "usage: $0 SOURCES [PRESET...]" >&2
    exit 2
fi
if [[ ! -d "$1" ]]; then
    echo "libraries game: $1 is absent, so the game with the libraries' sources is skipped" >&2
    exit 0
fi
sources="$(cd "$1" && pwd)"
shift
presets=("$@")
game="$root/build/libraries-game"

# Each step with the time since the start, for the leg's budget.
step() { echo "== libraries game, at $SECONDS s: $*"; }
fail() {
    echo "libraries game: $*" >&2
    exit 1
}
source proof/kept-edits.sh
source proof/game-checks.sh
name=libraries_game

# Each archive, the folder it unpacks to and its folder in third_party/; the
# SHA-256 sums are pinned here, not read from beside them.
archives="e495669a187925fef0d0aa5482ef4f56446c8a855eca38adb75012d812b0f159 raylib-5.5-src.tar.gz raylib-5.5 raylib
0b02de0d79078de2f538f969174672866961c633f15d4f997c390afa4a7f88f2 raygui-4.0.tar.gz raygui-4.0 raygui
44b26058a2307b9ab61e1eb8d2c930e07f6474635d5f17111e09b17aa029d0b0 imgui-1.92.7.tar.gz imgui-1.92.7 imgui
a4dee1f9ab153e26601939b8f954bb12b54f0bda732d2e918348995c02605985 rlImGui-raylib-5.5.tar.gz rlImGui-raylib-5.5 rlImGui
3a138767f9b089b9883e1946e873a0d003dbb7f83e0394359a4682a3c9bdb467 box2d-3.1.1.tar.gz box2d-3.1.1 box2d"
(cd "$sources" && awk '{ print $1 "  " $2 }' <<<"$archives" | sha256sum --quiet --strict -c -) ||
    fail "the archives in $sources do not have the pinned SHA-256 sums; refusing to build them"

scripts/setup.sh git python3 unzip

step "a copy of the starter in $game, kept as $name, with the libraries and the game"
copy_starter "$game"
cd "$game"
keep_as_own_game "$name"
rm source/app.cpp tests/placeholder*
cp "$root"/proof/libraries-game/source/* source/
while read -r _ archive folder library; do
    tar -xzf "$sources/$archive" -C third_party
    mv "third_party/$folder" "third_party/$library"
done <<<"$archives"
# Every build of the copy takes raylib from third_party/raylib.
sed -i 's|"cacheVariables": { "BUILD_TESTING": "ON", |&"RAYLIB_SOURCE_DIR": "${sourceDir}/third_party/raylib", |' \
    targets/linux/presets.json
grep -q '"RAYLIB_SOURCE_DIR"' targets/linux/presets.json || fail "found no base preset's cacheVariables to name raylib in"
# The libraries, as docs/first-edits.md adds them, and the game's sources in place of source/app.cpp.
python3 - CMakeLists.txt <<'PY'
import sys
path = sys.argv[1]
text = open(path).read()
placeholder = "add_executable(${PROJECT_NAME} source/app.cpp)\ntarget_link_libraries(${PROJECT_NAME} PRIVATE raylib::raylib)\n"
if placeholder not in text:
    sys.exit("libraries game: found no add_executable and target_link_libraries lines of source/app.cpp in " + path)
open(path, "w").write(text.replace(placeholder, """add_third_party(box2d)
add_third_party(imgui SOURCES imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp)
add_third_party(rlImGui SOURCES rlImGui.cpp LINK imgui raylib::raylib)

add_executable(${PROJECT_NAME} source/main.cpp source/raygui.c)
target_link_libraries(${PROJECT_NAME} PRIVATE raylib::raylib box2d rlImGui)
"""))
PY
# The checks below read the game's files from git, as in a user's clone.
git init -q
git add -A

# The release of the targets named (release.sh --targets), each artifact
# holding every library's notice and nothing else of theirs: no header,
# static library or CMake package.
release_checked() {
    local libraries artifact listed library stray
    rm -rf dist
    SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)" scripts/release.sh --targets "$1"
    libraries="$(cut -d' ' -f4 <<<"$archives")"
    for artifact in dist/*/*.tar.gz dist/*/*.zip; do
        [[ -e "$artifact" ]] || continue
        listed="$(cmake -E tar tf "$artifact")"
        for library in $libraries; do
            grep -q "licenses/$library\.txt$" <<<"$listed" || fail "$artifact holds no licenses/$library.txt"
        done
        stray="$(grep -E '/include/|/cmake/|\.(h|hpp|a|lib|cmake)$' <<<"$listed" || true)"
        [[ -z "$stray" ]] || fail "$artifact holds files of the libraries besides their notices:"$'\n'"$stray"
        echo "$artifact holds every library's notice and nothing else of them"
    done
}

run_suites() {
    local preset start
    for preset in "$@"; do
        start=$SECONDS
        step "the $preset suite"
        # The cases that build the program again as another form of it, and
        # those of the scripts and the build's CMake code, are the starter's own suites'.
        scripts/test.sh "$preset" -DTESTS_BUILD_VARIANTS=OFF -DTESTS_OF_TOOLS=OFF
        step "the $preset suite passed in $((SECONDS - start)) s"
    done
}
if ((${#presets[@]} > 0)); then
    run_suites "${presets[@]}"
    # The page's release, where its suite ran.
    if [[ " ${presets[*]} " == *" web-ci "* ]]; then
        step "the web's release"
        release_checked web
    fi
    exit 0
fi
run_suites dev windows-ci arm64-ci
step "the drm-ci build"
scripts/setup.sh --drm
scripts/build.sh drm-ci

step "the formatting and clangd checks, which leave third_party/ alone"
mapfile -t own < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp' ':!third_party/')
# The clang-format the project pins, as check.sh formats with it.
"$(source scripts/targets.sh && pinned_tool clang-format)" --dry-run --Werror "${own[@]}"
scripts/setup.sh --editor
# Every build made here. The web's own platform file is in none of their
# databases, as its build needs Debian 13: that is the one finding allowed.
presets_checked="dev windows-ci arm64-ci drm-ci"
web_only="clangd-check: in no database of $presets_checked, so an editor guesses their flags: targets/web/os_web.cpp"
checked="$(mktemp)"
# shellcheck disable=SC2086
scripts/clangd-check.sh $presets_checked 2>"$checked" || true
cat "$checked"
# Its findings are its own lines, and the indented ones under them.
found="$(grep -e '^clangd-check: ' -e '^ ' "$checked" | grep -v -e ': no errors$' -e '^clangd-check: 1 failed, with ' |
    grep -vxF "$web_only" || true)"
if [[ -n "$found" ]] || ! grep -qxF "$web_only" "$checked"; then
    fail "the clangd check found more than the web's platform file, in its output above"
fi
rm -f "$checked"

step "the release of every target but the web, which cannot build raylib 5.5 on Debian 12"
release_checked linux,linux-arm64,windows
