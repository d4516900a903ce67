#!/usr/bin/env bash
# Measures the arm64 build's run under qemu-user against raylib's floor
# (proof/bench/floor.cpp), both built with the same raylib and run through the
# same launcher, targets/arm64/qemu-run.sh, on a private Xvfb. Prints the figures
# and writes them to the arm64 section of proof/bench/RESULTS.md.
#
# Usage: proof/bench/arm64.sh [--runs N]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

source proof/bench/common.sh
runs="$(count_option --runs 40 "$@")"
scripts/setup.sh --arm64 "${bench_packages[@]}"
# Both programs run under one private X server, whatever display there is.
[[ -n "${BENCH_UNDER_XVFB:-}" ]] || exec env BENCH_UNDER_XVFB=1 scripts/with-xvfb.sh "$0" --runs "$runs"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build="$work/build"

log "cross-building the program and the floor for arm64"
{ with_floor cmake --preset arm64 -B "$build" && cmake --build "$build"; } >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; exit 1; }
app="$(readlink -f "$build/program")"
floor="$build/bench/raylib_floor"

log "run time under qemu: $runs runs of each, in alternating rounds of 5"
alternate_rounds "$runs" "$work" "targets/arm64/qemu-run.sh $app" "targets/arm64/qemu-run.sh $floor"
app_ms="$(median_ms "$work" "targets/arm64/qemu-run.sh $app")"
floor_ms="$(median_ms "$work" "targets/arm64/qemu-run.sh $floor")"
run_ratio="$(ratio "$app_ms" "$floor_ms")"

section="$work/section.md"
{
    echo "## arm64 (under qemu-user)"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M') UTC, commit $(git rev-parse --short HEAD), with \`proof/bench/arm64.sh --runs $runs\`;"
    echo "both programs built by the \`arm64\` preset (raylib for OpenGL 2.1) and run through"
    echo "\`targets/arm64/qemu-run.sh\` (Mesa's softpipe) on a private Xvfb."
    echo
    echo "| Figure | Program | Reference | Ratio | Target | |"
    echo "| --- | --- | --- | --- | --- | --- |"
    echo "| Run time under qemu, median of $runs runs | $app_ms ms | $floor_ms ms (floor) | $run_ratio | ≤ 1.05 | $(verdict "$run_ratio" 1.05) |"
} >"$section"
cat "$section" >&2

write_section "$(head -n 1 "$section")" <"$section"
