#!/usr/bin/env bash
# Measures the frames of proof/bench/frame_workload.cpp built by the dev
# preset, the build scripts/run.sh makes, beside the release preset's and
# the debug preset's, the one scripts/run.sh --gdb makes: a
# small game's CPU work under each build's flags, raylib's among them. The
# runs alternate, so that the machine's drift falls on both alike. Prints
# the figures and writes them to the dev build's section of
# proof/bench/RESULTS.md. Each --flags adds, in the same runs, a dev build
# whose own code is compiled with those flags in place of the preset's.
#
# Usage: proof/bench/dev-build.sh [--runs N] [--flags FLAGS]...
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

source proof/bench/common.sh
usage() { echo "usage: proof/bench/dev-build.sh [--runs N] [--flags FLAGS]..." >&2; exit 2; }
arguments=("$@")
runs=12
candidates=()
while (($#)); do
    (($# >= 2)) || usage
    case "$1" in
    --runs) runs="$2" ;;
    --flags) candidates+=("$2") ;;
    *) usage ;;
    esac
    shift 2
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || usage
# The command as the results show it.
invocation="proof/bench/dev-build.sh --runs $runs"
for flags in "${candidates[@]}"; do
    invocation+=" --flags \"$flags\""
done
scripts/setup.sh "${bench_packages[@]}"
# All builds run under one private X server, whatever display there is.
[[ -n "${BENCH_UNDER_XVFB:-}" ]] || exec env BENCH_UNDER_XVFB=1 scripts/with-xvfb.sh "$0" "${arguments[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The compiler flags of a build's own code and raylib's build type, as its cache has them.
flags_of() {
    local cache="$work/$1/CMakeCache.txt" type
    type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")"
    echo "\`$(sed -n "s/^CMAKE_CXX_FLAGS_${type^^}:[A-Z]*=//p" "$cache")\`, raylib $(sed -n 's/^RAYLIB_BUILD_TYPE:[A-Z]*=//p' "$cache")"
}

# A build's folder under $work, the preset it is made with and any options on top.
build() {
    local name="$1" preset="$2"
    shift 2
    log "building the frame workload as $name"
    { with_floor cmake --preset "$preset" -B "$work/$name" "$@" && cmake --build "$work/$name" --target frame_workload; } \
        >"$work/build-$name.log" 2>&1 || { cat "$work/build-$name.log" >&2; exit 1; }
}
build dev dev
build debug debug
build release release
builds=(dev debug release)
for i in "${!candidates[@]}"; do
    build "candidate-$i" dev "-DCMAKE_CXX_FLAGS_DEBUG=${candidates[i]}"
    builds+=("candidate-$i")
done

log "frame loop: $runs runs of each, alternating"
for run in $(seq "$runs"); do
    order=("${builds[@]}")
    if ((run % 2 == 0)); then
        order=()
        for name in "${builds[@]}"; do
            order=("$name" "${order[@]}")
        done
    fi
    for name in "${order[@]}"; do
        "$work/$name/bench/frame_workload" 2>>"$work/runs.log" >>"$work/$name.ms" ||
            { cat "$work/runs.log" >&2; exit 1; }
    done
done
median_of() { median <"$work/$1.ms" | awk '{ printf "%.1f", $1 }'; }
dev_ms="$(median_of dev)"
release_ms="$(median_of release)"
run_ratio="$(ratio "$dev_ms" "$release_ms")"
debug_ms="$(median_of debug)"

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
    echo "$(date -u '+%Y-%m-%d %H:%M') UTC, commit $(git rev-parse --short HEAD), with \`$invocation\`;"
    echo "the frames of \`proof/bench/frame_workload.cpp\` (particles moved with raymath, an all-pairs distance"
    echo "test, a pixel drawn for each), timed inside the program, on a private Xvfb."
    echo
    echo "Flags: dev $(flags_of dev); release $(flags_of release); debug $(flags_of debug)."
    echo
    echo "| Figure | dev | release | Ratio | Target | |"
    echo "| --- | --- | --- | --- | --- | --- |"
    echo "| Frame loop, median of $runs runs | $dev_ms ms | $release_ms ms | $run_ratio | ≤ 1.5 | $(verdict "$run_ratio" 1.5) |"
    echo "| The same, debug (the debugger's build: no speed target) | $debug_ms ms | $release_ms ms | $(ratio "$debug_ms" "$release_ms") | | |"
    echo
    echo "Runs in ms, dev: $(paste -sd ' ' "$work/dev.ms"); release: $(paste -sd ' ' "$work/release.ms"); debug: $(paste -sd ' ' "$work/debug.ms")."
    if ((${#candidates[@]})); then
        echo
        echo "The game's own code at other flags (\`--flags\`), raylib as in dev, in the same runs:"
        echo
        echo "| Game's flags | Frame loop, median of $runs runs | Ratio to release | Target | |"
        echo "| --- | --- | --- | --- | --- |"
        for i in "${!candidates[@]}"; do
            candidate_ms="$(median_of "candidate-$i")"
            candidate_ratio="$(ratio "$candidate_ms" "$release_ms")"
            echo "| \`${candidates[i]}\` | $candidate_ms ms | $candidate_ratio | ≤ 1.5 | $(verdict "$candidate_ratio" 1.5) |"
        done
        echo
        for i in "${!candidates[@]}"; do
            echo "Runs in ms, \`${candidates[i]}\`: $(paste -sd ' ' "$work/candidate-$i.ms")."
        done
    fi
    if [[ -n "$last_run" ]]; then
        echo
        echo "The last run recorded before this one: $last_run."
    fi
} >"$section"
cat "$section" >&2

write_section "$(head -n 1 "$section")" <"$section"
