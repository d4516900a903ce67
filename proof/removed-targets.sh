#!/usr/bin/env bash
# Proves that a target goes in one step: in a scratch clone of the commit
# under test, scripts/remove-target.sh removes the web and Windows targets;
# then no file outside proof/ names their tools, and, once proof/ is
# deleted too as a game would, what is left of CI (.ci/run) passes, and so
# does the release of the targets left.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
removed=(web windows)

say() { echo "removed-targets: $*" >&2; }
fail() {
    say "$*"
    exit 1
}

work="$(mktemp -d -t removed-targets.XXXXXX)"
trap 'rm -rf "$work"' EXIT
git clone --quiet "$repo" "$work/game"
cd "$work/game"
scripts/remove-target.sh "${removed[@]}" || fail "scripts/remove-target.sh ${removed[*]} failed"
say "removed ${removed[*]}; the targets left: $(source scripts/targets.sh && target_names | tr '\n' ' ')"
if named="$(grep -rilE 'emscripten|mingw|wine' --exclude-dir=.git --exclude-dir=proof .)"; then
    fail "files outside proof/ still name the removed targets' tools:"$'\n'"$named"
fi
say "no file outside proof/ names Emscripten, mingw or wine"
git add -A
git -c user.name=ci -c user.email=ci@localhost commit --quiet -m "Remove the ${removed[*]} targets"

git rm -r -q proof
git -c user.name=ci -c user.email=ci@localhost commit --quiet -m "Remove the starter's proof"
start=$SECONDS
bash .ci/run >"$work/ci.log" 2>&1 || {
    tail -n 60 "$work/ci.log" | sed 's/^/  /' >&2
    fail "what is left of CI failed; the end of its log is above"
}
say "what is left of CI passed in $((SECONDS - start)) s: $(grep -E 'tests passed' "$work/ci.log" | tail -n 1)"
start=$SECONDS
scripts/release.sh >"$work/release.log" 2>&1 || {
    tail -n 30 "$work/release.log" | sed 's/^/  /' >&2
    fail "the release of the targets left failed; the end of its log is above"
}
say "the release of the targets left passed in $((SECONDS - start)) s: $(cd dist/*/ && ls | tr '\n' ' ')"
