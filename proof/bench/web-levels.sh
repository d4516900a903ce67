#!/usr/bin/env bash
# Measures the page built for speed beside the page built for size: the
# frames of proof/bench/frame_workload.cpp (a small game's CPU work) timed
# inside the page in headless Chromium, and the bytes of the program's page,
# raw and gzipped, at each level. Both are the web preset, at its two build
# types: Release (the preset's flags, raylib Release) and MinSizeRel (-Os,
# raylib MinSizeRel). The runs alternate, so that the machine's drift falls
# on both alike. Prints the figures and writes them to the levels' section of
# proof/bench/RESULTS.md.
#
# Usage: proof/bench/web-levels.sh [--runs N]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

source proof/bench/common.sh
runs="$(count_option --runs 8 "$@")"
scripts/setup.sh --web "${bench_packages[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
levels=(Release MinSizeRel)

# The compiler flags of a build's own code, as its cache has them, and the
# build type raylib was configured with (the web build chooses it, not the cache).
flags_of() {
    local build="$work/$1"
    echo "\`$(sed -n "s/^CMAKE_CXX_FLAGS_${1^^}:[A-Z]*=//p" "$build/CMakeCache.txt")\`, raylib" \
        "$(sed -n 's/.*-DCMAKE_BUILD_TYPE=\([A-Za-z]*\).*/\1/p' "$build/_deps/raylib/tmp/raylib_build-cfgcmd.txt")"
}
for level in "${levels[@]}"; do
    log "building the program and the frame workload's page, $level"
    { with_floor cmake --preset web -B "$work/$level" "-DCMAKE_BUILD_TYPE=$level" && cmake --build "$work/$level"; } \
        >"$work/build-$level.log" 2>&1 || { cat "$work/build-$level.log" >&2; exit 1; }
done
name="$(sed -n 's/^CMAKE_PROJECT_NAME:STATIC=//p' "$work/Release/CMakeCache.txt")"

log "frame loop: $runs runs of each page in Chromium, alternating"
for run in $(seq "$runs"); do
    order=("${levels[@]}")
    if ((run % 2 == 0)); then
        order=("${levels[1]}" "${levels[0]}")
    fi
    for level in "${order[@]}"; do
        NODE_PATH="$work/$level/_deps/browser/node_modules" WEB_TIMEOUT_MS=120000 \
            node targets/web/scripts/browser.js "$work/$level/bench/frame_workload.html" 2>>"$work/runs.log" >>"$work/$level.ms" ||
            { cat "$work/runs.log" >&2; exit 1; }
    done
done
speed_ms="$(median <"$work/Release.ms" | awk '{ printf "%.1f", $1 }')"
size_ms="$(median <"$work/MinSizeRel.ms" | awk '{ printf "%.1f", $1 }')"
speed_raw="$(bytes "$work/Release/$name")"
size_raw="$(bytes "$work/MinSizeRel/$name")"
speed_gz="$(gzipped "$work/Release/$name")"
size_gz="$(gzipped "$work/MinSizeRel/$name")"

browser="$(chromium-headless-shell --version 2>/dev/null || chromium --version)"
section="$work/section.md"
{
    echo "## The web page's optimisation level"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M') UTC, commit $(git rev-parse --short HEAD), with \`proof/bench/web-levels.sh --runs $runs\`;"
    echo "${browser}, $(nproc) cores. The frames of \`proof/bench/frame_workload.cpp\` (particles moved with raymath,"
    echo "an all-pairs distance test, a pixel drawn for each), timed inside the page; the bytes of the program's page."
    echo
    echo "Flags: Release $(flags_of Release); MinSizeRel $(flags_of MinSizeRel)."
    echo
    echo "| Figure | Release | MinSizeRel | Ratio |"
    echo "| --- | --- | --- | --- |"
    echo "| Frame loop, median of $runs runs | $speed_ms ms | $size_ms ms | $(ratio "$size_ms" "$speed_ms") |"
    echo "| Bytes of .html + .js + .wasm | $speed_raw | $size_raw | $(ratio "$size_raw" "$speed_raw") |"
    echo "| The same, gzipped | $speed_gz | $size_gz | $(ratio "$size_gz" "$speed_gz") |"
    echo
    echo "Runs in ms, Release: $(paste -sd ' ' "$work/Release.ms"); MinSizeRel: $(paste -sd ' ' "$work/MinSizeRel.ms")."
} >"$section"
cat "$section" >&2

write_section "$(head -n 1 "$section")" <"$section"
