#!/usr/bin/env bash
# Measures the page whose heap grows (WEB_HEAP=grow, the default) beside the
# page with a fixed larger heap (WEB_HEAP=64MB, what a game jam game's own
# build set): the frames of proof/bench/frame_workload.cpp (a small game's
# CPU work) timed inside the page in headless Chromium, the time from
# navigation start to its runtime's exit, and the bytes of the program's
# page, raw and gzipped. Both are the web preset's Release build. The runs
# alternate, so that the machine's drift falls on both alike. Prints the
# figures and writes them to the heap's section of proof/bench/RESULTS.md.
#
# Usage: proof/bench/web-heap.sh [--runs N]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

source proof/bench/common.sh
runs="$(count_option --runs 8 "$@")"
scripts/setup.sh --web "${bench_packages[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
heaps=(grow 64MB)

for heap in "${heaps[@]}"; do
    log "building the program and the frame workload's page, WEB_HEAP=$heap"
    { with_floor cmake --preset web -B "$work/$heap" "-DWEB_HEAP=$heap" && cmake --build "$work/$heap"; } \
        >"$work/build-$heap.log" 2>&1 || { cat "$work/build-$heap.log" >&2; exit 1; }
done
name="$(sed -n 's/^CMAKE_PROJECT_NAME:STATIC=//p' "$work/grow/CMakeCache.txt")"

log "frame loop: $runs runs of each page in Chromium, alternating"
for run in $(seq "$runs"); do
    order=("${heaps[@]}")
    if ((run % 2 == 0)); then
        order=("${heaps[1]}" "${heaps[0]}")
    fi
    for heap in "${order[@]}"; do
        NODE_PATH="$work/$heap/_deps/browser/node_modules" WEB_TIMEOUT_MS=120000 WEB_REPORT="$work/report.json" \
            node targets/web/scripts/browser.js "$work/$heap/bench/frame_workload.html" 2>>"$work/runs.log" >>"$work/$heap.ms" ||
            { cat "$work/runs.log" >&2; exit 1; }
        jq '.exitTime' "$work/report.json" >>"$work/$heap.exit"
    done
done
figures() {
    local heap="$1"
    frames_ms["$heap"]="$(median <"$work/$heap.ms" | awk '{ printf "%.1f", $1 }')"
    exit_ms["$heap"]="$(median <"$work/$heap.exit" | awk '{ printf "%.1f", $1 }')"
    raw["$heap"]="$(bytes "$work/$heap/$name")"
    gz["$heap"]="$(gzipped "$work/$heap/$name")"
}
declare -A frames_ms exit_ms raw gz
for heap in "${heaps[@]}"; do
    figures "$heap"
done
grow="${heaps[0]}" fixed="${heaps[1]}"

browser="$(chromium-headless-shell --version 2>/dev/null || chromium --version)"
section="$work/section.md"
{
    echo "## The web page's heap"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M') UTC, commit $(git rev-parse --short HEAD), with \`proof/bench/web-heap.sh --runs $runs\`;"
    echo "${browser}, $(nproc) cores. The frames of \`proof/bench/frame_workload.cpp\` (particles moved with raymath,"
    echo "an all-pairs distance test, a pixel drawn for each), timed inside the page; the time from navigation start to"
    echo "the runtime's exit, the page's own start and end included; the bytes of the program's page. Both pages are the"
    echo "web preset's Release build, one with \`-DWEB_HEAP=$grow\` (\`-sALLOW_MEMORY_GROWTH=1\`, from Emscripten's 16 MB),"
    echo "the other with \`-DWEB_HEAP=$fixed\` (\`-sINITIAL_MEMORY=$fixed\`)."
    echo
    echo "| Figure | $grow | $fixed | Ratio |"
    echo "| --- | --- | --- | --- |"
    echo "| Frame loop, median of $runs runs | ${frames_ms[$grow]} ms | ${frames_ms[$fixed]} ms | $(ratio "${frames_ms[$grow]}" "${frames_ms[$fixed]}") |"
    echo "| Navigation start to the runtime's exit, median of $runs runs | ${exit_ms[$grow]} ms | ${exit_ms[$fixed]} ms | $(ratio "${exit_ms[$grow]}" "${exit_ms[$fixed]}") |"
    echo "| Bytes of .html + .js + .wasm | ${raw[$grow]} | ${raw[$fixed]} | $(ratio "${raw[$grow]}" "${raw[$fixed]}") |"
    echo "| The same, gzipped | ${gz[$grow]} | ${gz[$fixed]} | $(ratio "${gz[$grow]}" "${gz[$fixed]}") |"
    echo
    echo "Frame loops in ms, $grow: $(paste -sd ' ' "$work/$grow.ms"); $fixed: $(paste -sd ' ' "$work/$fixed.ms")."
} >"$section"
cat "$section" >&2

write_section "$(head -n 1 "$section")" <"$section"
