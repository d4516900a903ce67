#!/usr/bin/env bash
# Measures the frames of proof/bench/frame_workload.cpp built by the dev
# preset, the build scripts/run.sh makes, beside the release preset's: a
# small game's CPU work under each build's flags, raylib's among them. The
# runs alternate, so that the machine's drift falls on both alike. Prints
# the figures and writes them to the dev build's section of
# proof/bench/RESULTS.md.
#
# Usage: proof/bench/dev-build.sh [--runs N]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

source proof/bench/common.sh
case "$#:${1:-}" in
0:) runs=12 ;;
2:--runs) runs="$2" ;;
*) echo "usage: proof/bench/dev-build.sh [--runs N]" >&2; exit 2 ;;
esac
scripts/setup.sh "${bench_packages[@]}"
# Both builds run under one private X server, whatever display there is.
[[ -n "${BENCH_UNDER_XVFB:-}" ]] || exec env BENCH_UNDER_XVFB=1 scripts/with-xvfb.sh "$0" --runs "$runs"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The compiler flags of a build's own code and raylib's build type, as its cache has them.
flags_of() {
    local cache="$work/$1/CMakeCache.txt" type
    type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")"
    echo "\`$(sed -n "s/^CMAKE_CXX_FLAGS_${type^^}:[A-Z]*=//p" "$cache")\`, raylib $(sed -n 's/^RAYLIB_BUILD_TYPE:[A-Z]*=//p' "$cache")"
}

for preset in dev release; do
    log "building the frame workload with the $preset preset"
    { with_floor cmake --preset "$preset" -B "$work/$preset" && cmake --build "$work/$preset" --target frame_workload; } \
        >"$work/build-$preset.log" 2>&1 || { cat "$work/build-$preset.log" >&2; exit 1; }
done

log "frame loop: $runs runs of each, alternating"
for run in $(seq "$runs"); do
    order=(dev release)
    if ((run % 2 == 0)); then
        order=(release dev)
    fi
    for preset in "${order[@]}"; do
        "$work/$preset/bench/frame_workload" 2>>"$work/runs.log" >>"$work/$preset.ms" ||
            { cat "$work/runs.log" >&2; exit 1; }
    done
done
dev_ms="$(median <"$work/dev.ms" | awk '{ printf "%.1f", $1 }')"
release_ms="$(median <"$work/release.ms" | awk '{ printf "%.1f", $1 }')"
run_ratio="$(ratio "$dev_ms" "$release_ms")"

# The figures and flags of the run before this one, as it recorded them.
heading="## The dev build's frame loop"
last_run="$(awk -v heading="$heading" -F ' *[|] *' '$0 == heading { dev = 1; next } /^## / { dev = 0 }
    dev && match($0, /, commit [0-9a-f]+/) { commit = substr($0, RSTART + 9, RLENGTH - 9) }
    dev && /^Flags: / { flags = substr($0, 8, length($0) - 8) }
    dev && /^[|] Frame loop/ { figures = $3 " against " $4 ", " $5 }
    END { if (figures != "") printf "commit %s (%s): %s", commit, flags, figures }' "$results_file")"

section="$work/section.md"
{
    echo "$heading"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M') UTC, commit $(git rev-parse --short HEAD), with \`proof/bench/dev-build.sh --runs $runs\`;"
    echo "the frames of \`proof/bench/frame_workload.cpp\` (particles moved with raymath, an all-pairs distance"
    echo "test, a pixel drawn for each), timed inside the program, on a private Xvfb."
    echo
    echo "Flags: dev $(flags_of dev); release $(flags_of release)."
    echo
    echo "| Figure | dev | release | Ratio | Target | |"
    echo "| --- | --- | --- | --- | --- | --- |"
    echo "| Frame loop, median of $runs runs | $dev_ms ms | $release_ms ms | $run_ratio | ≤ 1.5 | $(verdict "$run_ratio" 1.5) |"
    echo
    echo "Runs in ms, dev: $(paste -sd ' ' "$work/dev.ms"); release: $(paste -sd ' ' "$work/release.ms")."
    if [[ -n "$last_run" ]]; then
        echo
        echo "The last run recorded before this one: $last_run."
    fi
} >"$section"
cat "$section" >&2

write_section "$(head -n 1 "$section")" <"$section"
