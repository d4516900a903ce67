#!/usr/bin/env bash
# Measures the cold first run: from a fresh clone with empty caches (raylib's,
# npm's and ccache's), scripts/run.sh to the end of the program's run, which
# sets up, fetches and builds raylib, builds the program and runs it. Against
# the plain project (proof/bench/plain): CMake fetches the same raylib
# package at configure time and adds it as a subdirectory with the options
# the dev build gives raylib, then the floor program is built and run. Each
# commit named (default: the committed HEAD) is measured from clones of its
# own, pinned to the first N cores (default 2), in alternating order, all
# under one private Xvfb. Prints the figures and writes them to their
# section of proof/bench/RESULTS.md.
#
# Usage: proof/bench/cold.sh [--runs N] [--cores N] [COMMIT...]   (default 5 runs)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"

source proof/bench/common.sh
usage() {
    echo "usage: proof/bench/cold.sh [--runs N] [--cores N] [COMMIT...]" >&2
    exit 2
}
arguments=("$@")
runs=5
cores=2
while [[ "${1:-}" == --* ]]; do
    [[ $# -ge 2 && "$2" =~ ^[1-9][0-9]*$ ]] || usage
    case "$1" in
    --runs) runs="$2" ;;
    --cores) cores="$2" ;;
    *) usage ;;
    esac
    shift 2
done
commits=("${@:-HEAD}")
scripts/setup.sh "${bench_packages[@]}"
[[ -n "${BENCH_UNDER_XVFB:-}" ]] || exec env BENCH_UNDER_XVFB=1 scripts/with-xvfb.sh "$0" "${arguments[@]}"
pin() { taskset -c "0-$((cores - 1))" "$@"; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The same bytes the project fetches, by the address its registry gives.
package="$(sed -n 's/^set(RAYLIB_PINNED_PACKAGE "\(.*\)")$/\1/p' cmake/RaylibFetch.cmake)"
tarball="$(npm view "$package" dist.tarball)"
build_type="$(sed -n 's/^RAYLIB_BUILD_TYPE:[A-Z]*=//p' build/dev/CMakeCache.txt)"
subdir="vendor/raylib"

# Runs one cold start into $work/$1 and prints its wall time in seconds.
cold_ours() {
    local dir="$work/$1" commit="$2"
    git clone --quiet "$root" "$dir"
    git -C "$dir" checkout --quiet --detach "$commit"
    local t0
    t0="$(now)"
    (cd "$dir" && XDG_CACHE_HOME="$dir.cache" npm_config_cache="$dir.npm" CCACHE_DIR="$dir.ccache" \
        pin scripts/run.sh) >"$dir.log" 2>&1 || { cat "$dir.log" >&2; exit 1; }
    echo "$(elapsed "$t0" "$(now)")"
}
cold_plain() {
    local dir="$work/$1" t0
    t0="$(now)"
    {
        pin cmake -S proof/bench/plain -B "$dir" -G Ninja "-DRAYLIB_TARBALL=$tarball" "-DRAYLIB_SUBDIR=$subdir" \
            "-DCMAKE_BUILD_TYPE=$build_type" -DSHARED=ON -DSTATIC=OFF -DUSE_EXTERNAL_GLFW=IF_POSSIBLE \
            -DOPENGL_VERSION=3.3 && pin cmake --build "$dir" && pin "$dir/floor"
    } >"$dir.log" 2>&1 || { cat "$dir.log" >&2; exit 1; }
    echo "$(elapsed "$t0" "$(now)")"
}

load_before="$(cut -d ' ' -f 1-3 /proc/loadavg)"
for run in $(seq "$runs"); do
    log "cold first run $run of $runs"
    order=(plain "${!commits[@]}")
    if ((run % 2 == 0)); then
        order=("${!commits[@]}" plain)
    fi
    for which in "${order[@]}"; do
        if [[ "$which" == plain ]]; then
            cold_plain "run-$run-plain" >>"$work/plain.times"
        else
            cold_ours "run-$run-$which" "${commits[which]}" >>"$work/ours-$which.times"
        fi
        rm -rf "${work:?}/run-$run"-*
    done
done
load_after="$(cut -d ' ' -f 1-3 /proc/loadavg)"
plain_s="$(median <"$work/plain.times")"
rows=""
for i in "${!commits[@]}"; do
    ours_s="$(median <"$work/ours-$i.times")"
    cold_ratio="$(ratio "$ours_s" "$plain_s")"
    rows+="| \`$(git rev-parse --short "${commits[i]}")\` | $ours_s s ($(paste -sd ' ' "$work/ours-$i.times")) | $plain_s s ($(paste -sd ' ' "$work/plain.times")) | $cold_ratio | ≤ 1.02 | $(verdict "$cold_ratio" 1.02) |"$'\n'
done

section="$(
    cat <<REPORT
## Cold first run against the plain project

$(date -u '+%Y-%m-%d %H:%M UTC'), with \`proof/bench/cold.sh ${arguments[*]}\`, on $cores of $(nproc --all) cores, load
average $load_before before and $load_after after: from a fresh clone with empty caches, \`scripts/run.sh\`
to the end of the program's run, against the plain project (\`proof/bench/plain\`: CMake's own fetch
of the same package, raylib added as a subdirectory with the dev build's options, the floor program
built and run). Median of $runs runs of each, in alternating order.

| Commit | Cold first run (each run) | Plain project (each run) | Ratio | Target | |
| --- | --- | --- | --- | --- | --- |
${rows%$'\n'}
REPORT
)"
echo "$section"
echo "$section" | write_section "## Cold first run against the plain project"
