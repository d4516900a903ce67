#!/usr/bin/env bash
# Measures an edit to the new line: each run appends a comment to
# source/app.cpp and runs scripts/run.sh, which sets up, rebuilds and runs the
# program until it has written its line and closed its window. The floor
# does the least that can: a comment appended to proof/bench/floor.cpp, then
# ninja and the floor program, built with the same compiler, flags, raylib
# and display. Each commit named (default: the committed HEAD) is measured
# in a fresh clone of its own, all under one private Xvfb, in rounds of 5
# runs of each in alternating order. Prints the figures and writes them to
# their section of proof/bench/RESULTS.md.
#
# Usage: proof/bench/edit.sh [--runs N] [COMMIT...]   (N a multiple of 5; default 20)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"

source proof/bench/common.sh
usage() {
    echo "usage: proof/bench/edit.sh [--runs N] [COMMIT...], with N a multiple of 5" >&2
    exit 2
}
arguments=("$@")
runs=20
if [[ "${1:-}" == --runs ]]; then
    (($# >= 2)) || usage
    runs="$2"
    shift 2
fi
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]] || ((runs % 5 != 0)); then
    usage
fi
commits=("${@:-HEAD}")
scripts/setup.sh "${bench_packages[@]}"
# All run under one private X server, whatever display there is.
[[ -n "${BENCH_UNDER_XVFB:-}" ]] || exec env BENCH_UNDER_XVFB=1 scripts/with-xvfb.sh "$0" "${arguments[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Each clone's dev build, with the floor in it; the floor is the first clone's.
runs_of_each=()
for i in "${!commits[@]}"; do
    clone="$work/clone-$i"
    git clone --quiet "$root" "$clone"
    git -C "$clone" checkout --quiet --detach "${commits[i]}"
    log "${commits[i]}: the dev build, with the floor in it"
    (cd "$clone" && with_floor scripts/build.sh dev && scripts/run.sh) >"$work/build-$i.log" 2>&1 ||
        { cat "$work/build-$i.log" >&2; exit 1; }
    runs_of_each+=(--prepare "cd $clone && $(edit_command source/app.cpp)" "cd $clone && scripts/run.sh")
done
floor="cd $work/clone-0 && $floor_edit"
runs_of_each+=(--prepare "cd $work/clone-0 && $(edit_command proof/bench/floor.cpp)" "$floor")

load_before="$(cut -d ' ' -f 1-3 /proc/loadavg)"
log "edit to the line: $runs runs of each, in alternating rounds of 5"
for round in $(seq "$((runs / 5))"); do
    order=("${runs_of_each[@]}")
    if ((round % 2 == 0)); then
        order=()
        for ((i = ${#runs_of_each[@]} - 3; i >= 0; i -= 3)); do
            order+=("${runs_of_each[@]:i:3}")
        done
    fi
    hyperfine --style=none --warmup 1 --runs 5 --export-json "$work/run-$round.json" "${order[@]}" >/dev/null 2>&1
done
load_after="$(cut -d ' ' -f 1-3 /proc/loadavg)"
floor_ms="$(median_ms "$work" "$floor")"
rows=""
for i in "${!commits[@]}"; do
    program_ms="$(median_ms "$work" "cd $work/clone-$i && scripts/run.sh")"
    edit_ratio="$(ratio "$program_ms" "$floor_ms")"
    rows+="| \`$(git rev-parse --short "${commits[i]}")\` | $program_ms ms | $floor_ms ms | $edit_ratio | ≤ 1.3 | $(verdict "$edit_ratio" 1.3) |"$'\n'
done

section="$(
    cat <<REPORT
## Edit to the new line

$(date -u '+%Y-%m-%d %H:%M UTC'), with \`proof/bench/edit.sh ${arguments[*]}\`, $(nproc) cores, load average
$load_before before and $load_after after: in a fresh clone of each commit, under one private Xvfb,
a comment appended to \`source/app.cpp\` and \`scripts/run.sh\` to the end of the program's run,
against the floor: a comment appended to \`proof/bench/floor.cpp\`, then \`$floor_edit\`,
in the first clone's dev build. Median of $runs runs of each, in rounds of 5 in alternating order.

| Commit | Edit to the line | Floor | Ratio | Target | |
| --- | --- | --- | --- | --- | --- |
${rows%$'\n'}
REPORT
)"
echo "$section"
echo "$section" | write_section "## Edit to the new line"
