#!/usr/bin/env bash
# Measures what one clone leaves on disk once every target's suite and the
# DRM build have run: build/, the project's cache (RAYLIB_CACHE_DIR) and
# npm's cache, both fresh for the run, in a fresh clone of each commit named
# (default: the committed HEAD), one after the other. Prints the figures and
# writes them to proof/bench/RESULTS.md.
#
# Usage: proof/bench/disk.sh [COMMIT...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"
source proof/bench/common.sh
scripts/setup.sh "${bench_packages[@]}"
commits=("${@:-HEAD}")
suites=(dev windows web arm64)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Megabytes, each file counted once however many links it has among the folders named.
megabytes() { du -skc "$@" | tail -n 1 | awk '{ printf "%.1f\n", $1 / 1024 }'; }

# Runs every suite and the DRM build in a fresh clone of commit $1, in the
# folder $2, and prints its column's cells, one line each.
measure() {
    local commit="$1" dir="$2" suite
    git clone --quiet "$root" "$dir/clone"
    git -C "$dir/clone" checkout --quiet --detach "$commit"
    export RAYLIB_CACHE_DIR="$dir/cache" npm_config_cache="$dir/npm"
    mkdir -p "$npm_config_cache"
    (
        cd "$dir/clone"
        for suite in "${suites[@]}"; do
            log "$commit: the $suite suite"
            scripts/test.sh "$suite" >"$dir/$suite.log" 2>&1 || { tail -n 40 "$dir/$suite.log" >&2; exit 1; }
        done
        log "$commit: the drm build"
        { scripts/setup.sh --drm && scripts/build.sh drm; } >"$dir/drm.log" 2>&1 ||
            { tail -n 40 "$dir/drm.log" >&2; exit 1; }
    )
    local build="$dir/clone/build" cache kept
    cache="$(megabytes "$RAYLIB_CACHE_DIR")"
    kept="$(megabytes "$RAYLIB_CACHE_DIR" "$build")"
    echo "$cache"
    awk -v a="$kept" -v b="$cache" 'BEGIN { printf "%.1f\n", a - b }'
    megabytes "$npm_config_cache"
    echo "$kept"
    megabytes "$RAYLIB_CACHE_DIR" "$build" "$npm_config_cache"
    for suite in "${suites[@]}"; do
        sed -n 's/^.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\2 cases, \1 failed/p' "$dir/$suite.log"
    done
    # The largest folders, two levels down in build/; the cache's first, as
    # du counts a file where it first meets it.
    du -sm "$RAYLIB_CACHE_DIR"/* "$build"/*/* | sort -rn | head -n 5 |
        sed "s|$dir/clone/||; s|$RAYLIB_CACHE_DIR|cache|" |
        awk -F'\t' '{ printf "%s`%s` %s MB", (NR > 1 ? "<br>" : ""), $2, $1 } END { print "" }'
}

rows=("the project's cache, MB" "\`build/\`, less the files it shares with the cache, MB" "npm's cache, MB"
    "**\`build/\` and the project's cache**, MB" "all three, MB")
rows+=("${suites[@]/%/ suite}" "the largest folders")
cells=()
for i in "${!commits[@]}"; do
    mkdir "$work/$i"
    measure "${commits[$i]}" "$work/$i" >"$work/$i/column"
    mapfile -t column <"$work/$i/column"
    cells+=("${column[@]}")
    log "${commits[$i]}: build/ and the project's cache ${column[3]} MB"
done

table() {
    local header="| |" rule="| --- |" r i
    for i in "${!commits[@]}"; do
        header+=" \`$(git rev-parse --short "${commits[$i]}")\` |"
        rule+=" --- |"
    done
    echo "$header"
    echo "$rule"
    for r in "${!rows[@]}"; do
        local line="| ${rows[$r]} |"
        for i in "${!commits[@]}"; do
            line+=" ${cells[$((i * ${#rows[@]} + r))]} |"
        done
        echo "$line"
    done
}
last="${cells[$(((${#commits[@]} - 1) * ${#rows[@]} + 3))]}"

write_section "## Disk" <<SECTION
## Disk

\`proof/bench/disk.sh ${*:-}\`, $(date -u +%Y-%m-%d), on $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg) at the end:
for each commit, a fresh clone with \`RAYLIB_CACHE_DIR\` and \`npm_config_cache\` set to fresh folders,
then \`scripts/test.sh\` for each of ${suites[*]} and \`scripts/build.sh drm\`; then \`du -skc\` on
\`build/\`, the project's cache and npm's, which counts a file once however many links it has among
the folders it is given (the Windows suite's wine prefixes in \`build/windows\` are hard links to the cache's).
Each suite's count of cases is ctest's.

$(table)

The last commit's \`build/\` and project's cache take **$last MB** (goal: at most 400: $(verdict "$last" 400)).
SECTION
log "disk: build/ and the project's cache $last MB"
