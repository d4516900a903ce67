#!/usr/bin/env bash
# Proves that what a game keeps stands on its own: in a scratch clone of the
# commit under test, proof/ is deleted, the README is replaced by one line and
# the game is renamed, as a user's first edits would (kept-edits.sh); then
# the docs check passes, the dev workflow preset configures, builds and
# passes the whole suite, each target with no suite here builds with its
# workflow, and the program carries the new name. The other targets' suites
# run in such a tree in grown-game.sh, which makes the same edits.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$repo/proof/kept-edits.sh"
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
keep_as_own_game "$name" || fail "the edits of a kept game failed"
say "proof/ deleted, README.md replaced by one line, the game renamed to $name"
# The pages a game keeps name nothing that went with proof/.
scripts/docs-check.sh || fail "the docs name what is gone with proof/; the check's findings are above"

# This machine's target and each target with no suite here, as a user runs
# it, from its row: its setup, then its workflow preset, which
# configures, builds and runs its suite, or only builds it.
source scripts/targets.sh
for target in $(target_names); do
    preset="$(target_field "$target" test)"
    [[ "$target" == linux || -z "$preset" ]] || continue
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
say "the program carries the name $name, and scripts/run.sh runs it"
