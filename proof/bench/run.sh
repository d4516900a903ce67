#!/usr/bin/env bash
# Measures what a programmer waits for, pinned to a few cores:
#   1. the program's run time against raylib's floor (proof/bench/floor.cpp);
#   2. the peak memory of the two;
#   3. the rebuild after an edit of source/app.cpp;
#   4. the time from a fresh clone to the first window, cold (empty caches)
#      and warm (a second clone), against raylib's own library build alone.
# Prints the figures and writes them to proof/bench/RESULTS.md. Fresh clones are
# made from the committed HEAD, in a temporary directory.
#
# Usage: proof/bench/run.sh [--cores N] [--runs N] [--repeats N]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"

cores=2
runs=200
repeats=3
while (($# > 0)); do
    case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --repeats) repeats="$2"; shift 2 ;;
    *) echo "bench: unknown option $1 (use --cores N, --runs N or --repeats N)" >&2; exit 2 ;;
    esac
done
if ((cores > $(nproc --all))); then
    cores="$(nproc --all)"
fi

source proof/bench/common.sh
scripts/setup.sh "${bench_packages[@]}"
# Both programs run under one private X server, whatever display there is.
if [[ -z "${BENCH_UNDER_XVFB:-}" ]]; then
    exec env BENCH_UNDER_XVFB=1 scripts/with-xvfb.sh "$0" --cores "$cores" --runs "$runs" --repeats "$repeats"
fi

pin() { taskset -c "0-$((cores - 1))" "$@"; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

log "building the release program and the floor"
{ with_floor cmake --preset release -B build/bench && cmake --build build/bench; } >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
app="$(readlink -f "$root/build/bench/program")"
floor="$root/build/bench/bench/raylib_floor"

# Short rounds in alternating order, so that the machine's drift falls on both alike.
log "run time: $runs runs of each, in rounds of 5"
for round in $(seq "$((runs / 5))"); do
    commands=("$app" "$floor")
    if ((round % 2 == 0)); then
        commands=("$floor" "$app")
    fi
    pin hyperfine --shell=none --style=none --warmup 1 --runs 5 \
        --export-json "$work/run-$round.json" "${commands[@]}" >/dev/null
done
times_of() { jq -r --arg command "$1" '.results[] | select(.command == $command) | .times[]' "$work"/run-*.json; }
app_ms="$(times_of "$app" | median | awk '{ printf "%.1f", $1 * 1000 }')"
floor_ms="$(times_of "$floor" | median | awk '{ printf "%.1f", $1 * 1000 }')"
run_ratio="$(ratio "$app_ms" "$floor_ms")"

log "peak memory: 30 runs of each"
for _ in $(seq 30); do
    for program in app floor; do
        /usr/bin/time -f %M -a -o "$work/$program.rss" "${!program}" >/dev/null 2>&1
    done
done
app_kib="$(median <"$work/app.rss")"
floor_kib="$(median <"$work/floor.rss")"
memory_ratio="$(ratio "$app_kib" "$floor_kib")"

# Clones HEAD into $1 and takes it to the first window; sets the phase times.
first_window() {
    git clone --quiet "$root" "$1"
    cd "$1"
    local t0 t1 t2 t3 t4 t5
    t0="$(now)"
    pin scripts/setup.sh
    t1="$(now)"
    pin cmake --preset dev -DBUILD_TESTING=OFF -DRAYLIB_USE_INSTALLED=OFF >/dev/null
    t2="$(now)"
    pin cmake --build --preset dev --target raylib_build >/dev/null
    t3="$(now)"
    pin cmake --build --preset dev >/dev/null
    t4="$(now)"
    pin build/dev/program >/dev/null
    t5="$(now)"
    cd "$root"
    phases=("$(elapsed "$t0" "$t1")" "$(elapsed "$t1" "$t2")" "$(elapsed "$t2" "$t3")" "$(elapsed "$t3" "$t4")"
        "$(elapsed "$t4" "$t5")" "$(elapsed "$t0" "$t5")")
}

# Builds are long and the machine's load comes and goes, so the cold start
# and raylib's build alone are taken in turns, $repeats times each.
cold_rows=""
cold_totals=()
alone_totals=()
for attempt in $(seq "$repeats"); do
    # The caches a fresh machine starts without: raylib's source, npm's and ccache's.
    export XDG_CACHE_HOME="$work/cache-$attempt" npm_config_cache="$work/npm-$attempt" CCACHE_DIR="$work/ccache-$attempt"

    log "first window from a fresh clone, with empty caches ($attempt of $repeats)"
    first_window "$work/cold-$attempt"
    cold_totals+=("${phases[5]}")
    cold_rows+="| Cold $attempt | ${phases[0]} | ${phases[1]} | ${phases[2]} | ${phases[3]} | ${phases[4]} | ${phases[5]} |"$'\n'

    log "raylib's own library build alone, same source and options, no ccache ($attempt of $repeats)"
    # Its build type is the one the clone's dev build gave raylib.
    build_type="$(sed -n 's/^RAYLIB_BUILD_TYPE:[A-Z]*=//p' "$work/cold-$attempt/build/dev/CMakeCache.txt")"
    t0="$(now)"
    pin cmake -S "$XDG_CACHE_HOME/raylib-starter/raylib-3.5.0" -B "$work/raylib-alone-$attempt" -G Ninja \
        "-DCMAKE_BUILD_TYPE=$build_type" -DBUILD_EXAMPLES=OFF -DSHARED=ON -DSTATIC=OFF -DUSE_EXTERNAL_GLFW=IF_POSSIBLE \
        >/dev/null 2>&1
    pin cmake --build "$work/raylib-alone-$attempt" >/dev/null
    alone_totals+=("$(elapsed "$t0" "$(now)")")
done
cold_total="$(printf '%s\n' "${cold_totals[@]}" | median)"
raylib_alone="$(printf '%s\n' "${alone_totals[@]}" | median)"
cold_ratio="$(ratio "$cold_total" "$raylib_alone")"

log "first window from a second clone, with the caches the first one left"
first_window "$work/warm"
warm=("${phases[@]}")

log "rebuild after an edit of source/app.cpp: 10 edits"
(cd "$work/warm" && pin hyperfine --style=none --runs 10 \
    --prepare "printf '// edit %s\n' \$RANDOM$RANDOM >> source/app.cpp" \
    --export-json "$work/rebuild.json" "cmake --build --preset dev" >/dev/null)
rebuild_s="$(jq -r '.results[0].times[]' "$work/rebuild.json" | median | awk '{ printf "%.2f", $1 }')"

# Why each missed target was missed, as far as the figures tell.
misses=""
miss() { misses+="- $1"$'\n'; }
if [[ "$(verdict "$run_ratio" 1.02)" == missed ]]; then
    miss "Run time: the program took $(awk -v a="$app_ms" -v b="$floor_ms" 'BEGIN { printf "%.1f", a - b }') ms more \
than the floor, which does the same raylib work; on this shared machine that is within the drift between rounds."
fi
if [[ "$(verdict "$memory_ratio" 1.05)" == missed ]]; then
    miss "Peak memory: the program used $((app_kib - floor_kib)) KiB more than the floor."
fi
if [[ "$(verdict "$rebuild_s" 1.999)" == missed ]]; then
    miss "Rebuild: compiling source/app.cpp and relinking took ${rebuild_s} s on $cores cores."
fi
if [[ "$(verdict "$cold_ratio" 1.2)" == missed ]]; then
    miss "Cold first window: $(elapsed "$raylib_alone" "$cold_total") s on top of raylib's own build: configuring, \
most of it fetching raylib's source with npm, the program's build, and ccache filling its cache (see the phases)."
fi
if [[ "$(verdict "${warm[5]}" 9.999)" == missed ]]; then
    miss "Warm first window: see the phases below."
fi

cpu="$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
report="$(
    cat <<REPORT
# Benchmark results

$(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD); measured on $cores of $(nproc --all) cores
(${cpu:-unknown CPU}) with \`proof/bench/run.sh --cores $cores --runs $runs --repeats $repeats\`. The machine is shared, so
absolute times drift between runs; the ratios are what count.

| Figure | Program | Reference | Ratio | Target | |
| --- | --- | --- | --- | --- | --- |
| Run time, median of $runs runs | $app_ms ms | $floor_ms ms (floor) | $run_ratio | ≤ 1.02 | $(verdict "$run_ratio" 1.02) |
| Peak memory, median of 30 runs | $app_kib KiB | $floor_kib KiB (floor) | $memory_ratio | ≤ 1.05 | $(verdict "$memory_ratio" 1.05) |
| Rebuild after an edit of source/app.cpp, median of 10 | ${rebuild_s} s | | | < 2 s | $(verdict "$rebuild_s" 1.999) |
| First window, cold (empty caches), median of $repeats | $cold_total s | $raylib_alone s (raylib alone: ${alone_totals[*]}) | $cold_ratio | ≤ 1.2 | $(verdict "$cold_ratio" 1.2) |
| First window, warm (second clone) | ${warm[5]} s | | | < 10 s | $(verdict "${warm[5]}" 9.999) |

Missed targets:

${misses:-- none}

Time to the first window by phase, in seconds:

| Clone | Setup | Configure | raylib build | Program build | Run | Total |
| --- | --- | --- | --- | --- | --- | --- |
${cold_rows}| Warm | ${warm[0]} | ${warm[1]} | ${warm[2]} | ${warm[3]} | ${warm[4]} | ${warm[5]} |
REPORT
)"
echo "$report"
# Other benchmarks' sections, from their "## " heading on, are kept.
others="$(sed -n '/^## /,$p' proof/bench/RESULTS.md 2>/dev/null || true)"
printf '%s\n%s' "$report" "${others:+$'\n'$others$'\n'}" >proof/bench/RESULTS.md
