#!/usr/bin/env bash
# Measures the web build against the floor page (bench/floor.cpp, a C++
# program with one try/catch, built as the program is), in a fresh clone of
# the committed HEAD:
#   1. the bytes of .html + .js + .wasm, raw and gzipped;
#   2. the time from navigation start to the program's line, and to each
#      runtime's exit, over many loads in one headless Chromium;
#   3. a cold build of raylib and the program (empty ccache), and the
#      rebuild after an edit of source/app.cpp, of the page to publish and of
#      the quick build that scripts/run.sh --web serves (web-dev).
# Prints the figures and writes them to the web section of bench/RESULTS.md.
#
# Usage: bench/web.sh [--loads N]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"

source proof/bench/common.sh
loads="$(count_option --loads 15 "$@")"
scripts/setup.sh --web "${bench_packages[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
git clone --quiet "$root" "$work/clone"
cd "$work/clone"
build="$work/clone/build/web-bench"

log "cold build of raylib and the program, with an empty ccache"
export CCACHE_DIR="$work/ccache"
{
    with_floor cmake --preset web -B "$build"
    name="$(sed -n 's/^CMAKE_PROJECT_NAME:STATIC=//p' "$build/CMakeCache.txt")"
    t0="$(now)"
    cmake --build "$build" --target "$name"
    cold_s="$(elapsed "$t0" "$(now)")"
    cmake --build "$build"
} >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }

# The median of 10 rebuilds of a build's page, each after an edit of source/app.cpp.
rebuild_median() {
    hyperfine --style=none --runs 10 --prepare "printf '// edit %s\n' \$RANDOM$RANDOM >> source/app.cpp" \
        --export-json "$work/rebuild.json" "cmake --build $1 --target $name" >/dev/null
    jq '.results[0].times[]' "$work/rebuild.json" | median | awk '{ printf "%.2f", $1 }'
}
log "rebuild after an edit of source/app.cpp: 10 edits"
rebuild_s="$(rebuild_median "$build")"
log "the same with the quick build that scripts/run.sh --web serves (web-dev)"
quick="$work/clone/build/web-dev"
cmake --preset web-dev -B "$quick" -DBUILD_TESTING=OFF >"$work/quick.log" 2>&1 &&
    cmake --build "$quick" --target app >>"$work/quick.log" 2>&1 || { cat "$work/quick.log" >&2; exit 1; }
quick_s="$(rebuild_median "$quick")"
quick_raw="$(bytes "$quick/$name")"

app_raw="$(bytes "$build/$name")"
floor_raw="$(bytes "$build/bench/raylib_floor")"
app_gz="$(gzipped "$build/$name")"
floor_gz="$(gzipped "$build/bench/raylib_floor")"
files="$(for file in "$name".html "$name".js "$name".wasm; do printf '%s %s B, ' "$file" "$(wc -c <"$build/$file")"; done)"

log "load to line: $loads loads of each page in one browser, in turns"
NODE_PATH="$build/_deps/browser/node_modules" node proof/bench/web_load.js "$loads" "$build/$name.html" \
    "$build/bench/raylib_floor.html" >"$work/loads.json"
line_ms="$(jq '.line[]' "$work/loads.json" | median | awk '{ printf "%.1f", $1 }')"
app_exit_ms="$(jq '.appExit[]' "$work/loads.json" | median | awk '{ printf "%.1f", $1 }')"
floor_exit_ms="$(jq '.floorExit[]' "$work/loads.json" | median | awk '{ printf "%.1f", $1 }')"
cd "$root"

# Why each missed target was missed, as far as the figures tell.
misses=""
miss() { misses+="- $1"$'\n'; }
if [[ "$(verdict "$(ratio "$app_raw" "$floor_raw")" 1.05)" == missed || \
    "$(verdict "$(ratio "$app_gz" "$floor_gz")" 1.05)" == missed ]]; then
    miss "Size: the program carries $((app_raw - floor_raw)) bytes ($((app_gz - floor_gz)) gzipped) that the floor does not: \
its failure reporting beyond one try/catch (strerror's texts, the messages' strings, raylib's log through the \
program's own callback, the standard descriptors' check)."
fi
if [[ "$(verdict "$rebuild_s" 2.999)" == missed ]]; then
    miss "Rebuild: emcc's optimising link runs binaryen's WebAssembly passes (and, at -Os, its JavaScript shrinking \
passes) in node on every link."
fi

browser="$(chromium-headless-shell --version 2>/dev/null || chromium --version)"
# The page's size and its rebuild as the run before this one recorded them.
last_run="$(awk -F ' *[|] *' '/^## Web$/ { web = 1; next } /^## / { web = 0 }
    web && match($0, /, commit [0-9a-f]+/) { commit = substr($0, RSTART + 9, RLENGTH - 9) }
    web && /^[|] Bytes of/ { bytes = $3 }
    web && /^[|] Rebuild after an edit/ { rebuild = $3 }
    END { if (bytes != "") printf "commit %s, %s bytes, rebuild %s", commit, bytes, rebuild }' "$results_file")"
section="$(
    cat <<REPORT
## Web

$(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD), with \`proof/bench/web.sh --loads $loads\`: Debian's
Emscripten $(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p'), ${browser}, $(nproc) cores. The floor is proof/bench/floor.cpp built
with the same flags and shell page. Files: ${files%, }.

| Figure | Program | Floor | Ratio | Target | |
| --- | --- | --- | --- | --- | --- |
| Bytes of .html + .js + .wasm | $app_raw | $floor_raw | $(ratio "$app_raw" "$floor_raw") | ≤ 1.05 | $(verdict "$(ratio "$app_raw" "$floor_raw")" 1.05) |
| The same, gzipped | $app_gz | $floor_gz | $(ratio "$app_gz" "$floor_gz") | ≤ 1.05 | $(verdict "$(ratio "$app_gz" "$floor_gz")" 1.05) |
| Navigation start to the line, median of $loads | $line_ms ms | $floor_exit_ms ms (to its exit) | $(ratio "$line_ms" "$floor_exit_ms") | ≤ 1.05 | $(verdict "$(ratio "$line_ms" "$floor_exit_ms")" 1.05) |
| Navigation start to the runtime's exit, median of $loads | $app_exit_ms ms | $floor_exit_ms ms | $(ratio "$app_exit_ms" "$floor_exit_ms") | | |
| Cold build of raylib and the program, empty ccache | $cold_s s | | | | |
| Rebuild after an edit of source/app.cpp, median of 10 | $rebuild_s s | | | < 3 s | $(verdict "$rebuild_s" 2.999) |
| The same for the quick build (web-dev, $quick_raw bytes), median of 10 | $quick_s s | | | < 2 s | $(verdict "$quick_s" 1.999) |

${last_run:+The last run recorded before this one: $last_run.}

Missed targets:

${misses:-- none}
REPORT
)"
echo "$section"
echo "$section" | write_section "## Web"
