#!/usr/bin/env bash
# Measures the Windows build: a run under wine against raylib's floor
# (bench/floor.cpp, a C++ program with one try/catch, compiled and linked as
# the program is) with the same warm prefix, the size of the two .exe files,
# a cold cross-build of raylib and the program without ccache, and the
# rebuild after an edit of source/app.cpp. Prints the figures and writes
# them to the Windows section of bench/RESULTS.md.
#
# Usage: bench/windows.sh [--runs N]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"

source proof/bench/common.sh
runs="$(count_option --runs 60 "$@")"
scripts/setup.sh --windows "${bench_packages[@]}"
if [[ -z "${BENCH_UNDER_XVFB:-}" ]]; then
    exec env BENCH_UNDER_XVFB=1 scripts/with-xvfb.sh "$0" --runs "$runs"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build="$work/build"

log "cold cross-build of raylib and the program, without ccache"
start="$(date +%s.%N)"
{
    with_floor cmake --preset windows -B "$build" -DUSE_CCACHE=OFF &&
        cmake --build "$build"
} >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
cold="$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')"

log "rebuild after an edit of source/app.cpp, median of 5"
for _ in 1 2 3 4 5; do
    touch source/app.cpp
    start="$(date +%s.%N)"
    cmake --build "$build" >/dev/null
    awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f\n", b - a }' >>"$work/rebuild"
done
rebuild="$(median <"$work/rebuild")"

app="$(readlink -f "$build/program")"
floor="$build/bench/raylib_floor.exe"
app_bytes="$(stat -c %s "$app")"
floor_bytes="$(stat -c %s "$floor")"

log "run time under wine: $runs runs of each, in alternating rounds of 5, output through a pipe"
targets/windows/wine-run.sh "$floor" >/dev/null 2>&1
for round in $(seq "$((runs / 5))"); do
    commands=("targets/windows/wine-run.sh $app" "targets/windows/wine-run.sh $floor")
    if ((round % 2 == 0)); then
        commands=("targets/windows/wine-run.sh $floor" "targets/windows/wine-run.sh $app")
    fi
    # Through a pipe: on a device such as /dev/null wine's C runtime writes
    # unbuffered, and the floor's raylib log on text-mode standard output
    # would then cost it more than the program's does.
    hyperfine --style=none --output=pipe --warmup 1 --runs 5 --export-json "$work/run-$round.json" \
        "${commands[@]}" >/dev/null 2>&1
done
times_of() { jq -r --arg command "$1" '.results[] | select(.command == $command) | .times[]' "$work"/run-*.json; }
app_ms="$(times_of "targets/windows/wine-run.sh $app" | median | awk '{ printf "%.1f", $1 * 1000 }')"
floor_ms="$(times_of "targets/windows/wine-run.sh $floor" | median | awk '{ printf "%.1f", $1 * 1000 }')"
run_ratio="$(ratio "$app_ms" "$floor_ms")"
size_ratio="$(ratio "$app_bytes" "$floor_bytes")"

section="$work/section.md"
{
    echo "## Windows (mingw-w64, under wine)"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M') UTC, commit $(git rev-parse --short HEAD), with \`proof/bench/windows.sh --runs $runs\`;"
    echo "both programs through \`targets/windows/wine-run.sh\` with the same warm prefix, on a private Xvfb,"
    echo "their output through a pipe."
    echo
    echo "| Figure | Program | Reference | Ratio | Target | |"
    echo "| --- | --- | --- | --- | --- | --- |"
    echo "| Run time under wine, median of $runs runs | $app_ms ms | $floor_ms ms (floor) | $run_ratio | ≤ 1.05 | $(verdict "$run_ratio" 1.05) |"
    echo "| .exe size | $app_bytes B | $floor_bytes B (floor) | $size_ratio | ≤ 1.05 | $(verdict "$size_ratio" 1.05) |"
    echo "| Cold cross-build of raylib and the program, no ccache | ${cold} s | | | | |"
    echo "| Rebuild after an edit of source/app.cpp, median of 5 | ${rebuild} s | | | < 3 s | $(verdict "$rebuild" 2.999) |"
    if [[ "$(verdict "$size_ratio" 1.05)" == missed ]]; then
        echo
        echo "Missed: the program carries $((app_bytes - floor_bytes)) bytes that the floor does not."
    fi
} >"$section"
cat "$section" >&2

write_section "$(head -n 1 "$section")" <"$section"
