#!/usr/bin/env bash
# Measures the warm dev suite, ctest --preset dev, of two fresh clones of
# the committed HEAD: the starter as it is, whose suite takes in the tests of
# its own tools while proof/ is there, and a game's project, with proof/
# deleted. Both are built first; then the suites run in alternating order,
# so that the machine's drift falls on both alike. The DRM build's case,
# the longest of the tools', runs with its packages set up. Prints the
# figures and writes them to proof/bench/RESULTS.md.
#
# Usage: proof/bench/dev-suite.sh [--runs N]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"
source proof/bench/common.sh
runs="$(count_option --runs 5 "$@")"
scripts/setup.sh --tests --drm "${bench_packages[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for name in starter game; do
    git clone --quiet "$root" "$work/$name"
done
git -C "$work/game" rm -r --quiet proof
for name in starter game; do
    log "building the $name's dev suite"
    (cd "$work/$name" && scripts/test.sh) >"$work/$name.log" 2>&1 || { cat "$work/$name.log" >&2; exit 1; }
done
cases_of() { ctest --test-dir "$work/$1/build/dev" -N | sed -n 's/^Total Tests: //p'; }

log "the warm dev suite: $runs runs of each, alternating"
alternate_rounds "$runs" "$work" "cd $work/starter && ctest --preset dev" "cd $work/game && ctest --preset dev"
starter_ms="$(median_ms "$work" "cd $work/starter && ctest --preset dev")"
game_ms="$(median_ms "$work" "cd $work/game && ctest --preset dev")"
figure="$(ratio "$game_ms" "$starter_ms")"

write_section "## The warm dev suite" <<SECTION
## The warm dev suite

\`proof/bench/dev-suite.sh --runs $runs\`, $(date -u +%Y-%m-%d), on $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg) at the end:
\`ctest --preset dev\` in a clone of the starter, and in one with \`proof/\` deleted, as a game keeps it.

| Project | Cases | Median |
| --- | --- | --- |
| the starter, with \`proof/\` | $(cases_of starter) | $starter_ms ms |
| a game, \`proof/\` deleted | $(cases_of game) | $game_ms ms |

The game's suite takes **$figure** of the starter's (goal: at most 0.5: $(verdict "$figure" 0.5)).
SECTION
log "the warm dev suite: the starter $starter_ms ms, a game $game_ms ms: $figure"
