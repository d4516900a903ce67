#!/usr/bin/env bash
# Proves that what a game keeps stands on its own: in a scratch clone of the
# commit under test, proof/ is deleted, the README is replaced by one line and
# the game is renamed, as a user's first edits would; then the docs check
# passes, every target configures, builds and passes its suite with its
# presets alone (one with no suite here is built), and the program, its
# archives and its page carry the new name.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name=my_game

say() { echo "kept-project: $*" >&2; }
fail() {
    say "$*"
    exit 1
}

# A path with a space and a non-ASCII letter, so that every target and the quick start are run from one.
work="$(mktemp -d -t "kept project é.XXXXXX")"
trap 'rm -rf "$work"' EXIT
git clone --quiet "$repo" "$work/game"
cd "$work/game"
git rm --quiet -r proof
echo "# My game" >README.md
sed -i "s/^project(app\$/project($name/" CMakeLists.txt
grep -q "^project($name\$" CMakeLists.txt || fail "found no project(app line to rename in CMakeLists.txt"
say "proof/ deleted, README.md replaced by one line, the game renamed to $name"
# The pages a game keeps name nothing that went with proof/.
scripts/docs-check.sh || fail "the docs name what is gone with proof/; the check's findings are above"

# Each target as a user runs it, from its row in targets.txt: its setup, then
# its workflow preset, which configures, builds and runs its suite, or only
# builds a target that has no suite here.
source scripts/targets.sh
for target in $(target_names); do
    preset="$(target_field "$target" test)"
    preset="${preset:-$(target_field "$target" presets | sed -n 1p)}"
    start=$SECONDS
    mapfile -t setup < <(target_field "$target" setup)
    scripts/setup.sh --tests "${setup[@]}"
    # The cases that build the project again as another form of it are CI's
    # own suites'; the workflow keeps what its first configure sets.
    {
        cmake --preset "$preset" -DTESTS_BUILD_VARIANTS=OFF && cmake --workflow --preset "$preset"
    } >"$work/$preset.log" 2>&1 || {
        tail -n 60 "$work/$preset.log" | sed 's/^/  /' >&2
        fail "the $preset workflow failed in the kept project; the end of its log is above"
    }
    say "$target: the $preset workflow passed in $((SECONDS - start)) s"
done

[[ "$(readlink "build/dev/program")" == "$name" ]] || fail "build/dev/program does not lead to $name"
[[ "$(scripts/run.sh 2>/dev/null)" == "Edit source/app to start your project." ]] || fail "scripts/run.sh did not print the line"
cmake --build --preset windows --target package >"$work/package.log" 2>&1 || fail "the Windows package failed"
unzip -l "build/windows/$name-0.1.0-win64.zip" | grep -q " $name-0.1.0-win64/$name.exe\$" ||
    fail "build/windows/$name-0.1.0-win64.zip does not hold $name.exe"
for file in "$name.html" "$name.js" "$name.wasm"; do
    [[ -f "build/web/$file" ]] || fail "the web build has no $file"
done
say "the program, the Windows archive and the web page carry the name $name"
