#!/usr/bin/env bash
# Measures scripts/run.sh --watch in a fresh clone of the committed HEAD: the
# time from a save of source/app.cpp to the new program's line, on the
# desktop (under a private Xvfb), against the floor of proof/bench/edit.sh in
# alternating rounds of 5, and in headless Chromium, where the page
# reloads itself; and the rebuild alone, for comparison. bench/watch.js
# drives each run and also holds it to what the watch mode promises (a
# failed build shows its error and restarts nothing, Ctrl-C leaves nothing
# behind), so a run that breaks one fails here.
# Prints the figures and writes them to the watch section of bench/RESULTS.md.
#
# Usage: bench/watch.sh [--runs N]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"

source proof/bench/common.sh
runs="$(count_option --runs 10 "$@")"
# The desktop's saves come in rounds of 5.
runs=$(((runs + 4) / 5 * 5))
scripts/setup.sh --web --watch "${bench_packages[@]}"
# The desktop's watch and the floor run under one private X server, whatever display there is.
[[ -n "${BENCH_UNDER_XVFB:-}" ]] || exec env BENCH_UNDER_XVFB=1 scripts/with-xvfb.sh "$0" "$@"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
git clone --quiet "$root" "$work/clone"
cd "$work/clone"

log "builds of dev and web-dev, and the browser launcher's modules"
{
    with_floor scripts/build.sh dev
    scripts/build.sh web-dev -DBUILD_TESTING=OFF
    mkdir "$work/browser"
    cp targets/web/scripts/package.json targets/web/scripts/package-lock.json targets/web/scripts/.npmrc "$work/browser/"
    (cd "$work/browser" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 \
        npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
} >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }

# The median of the rebuilds of a preset, each after an edit of source/app.cpp, in seconds.
rebuild_median() {
    hyperfine --style=none --runs "$runs" --prepare "printf '// edit %s\n' \$RANDOM$RANDOM >> source/app.cpp" \
        --export-json "$work/rebuild.json" "scripts/build.sh $1" >/dev/null
    git checkout --quiet source/app.cpp
    jq '.results[0].times[]' "$work/rebuild.json" | median | awk '{ printf "%.2f", $1 }'
}
# The median of the saves' times, given as a JSON list in ms, in seconds.
save_median() { jq '.[]' "$1" | median | awk '{ printf "%.2f", $1 / 1000 }'; }

load_before="$(cut -d ' ' -f 1-3 /proc/loadavg)"
log "desktop: $runs saves, from each to the new program's line, and as many runs of the floor, in rounds of 5"
floor_round() {
    hyperfine --style=none --runs 5 --prepare "$(edit_command proof/bench/floor.cpp)" \
        --export-json "$work/floor-$1.json" "$floor_edit" >/dev/null 2>&1
}
for round in $(seq "$((runs / 5))"); do
    if ((round % 2 == 0)); then
        floor_round "$round"
    fi
    node proof/bench/watch.js desktop 5 >"$work/desktop-$round.json"
    if ((round % 2 == 1)); then
        floor_round "$round"
    fi
done
git checkout --quiet proof/bench/floor.cpp
jq -s add "$work"/desktop-*.json >"$work/desktop.json"
desktop_s="$(save_median "$work/desktop.json")"
desktop_ms="$(jq '.[]' "$work/desktop.json" | median)"
floor_ms="$(jq -r '.results[0].times[]' "$work"/floor-*.json | median | awk '{ printf "%.1f", $1 * 1000 }')"
desktop_ratio="$(ratio "$desktop_ms" "$floor_ms")"
desktop_build_s="$(rebuild_median dev)"
load_after="$(cut -d ' ' -f 1-3 /proc/loadavg)"
log "web: $runs saves, from each to the line of the reloaded page"
NODE_PATH="$work/browser/node_modules" node proof/bench/watch.js web "$runs" >"$work/web.json"
web_s="$(save_median "$work/web.json")"
web_build_s="$(rebuild_median web-dev)"
cd "$root"

# Why each missed target was missed, as far as the figures tell.
misses=""
for target in "desktop $desktop_s $desktop_build_s 0.999" "web $web_s $web_build_s 2.499"; do
    read -r name save build limit <<<"$target"
    if [[ "$(verdict "$save" "$limit")" == missed ]]; then
        misses+="- ${name^}: the rebuild alone took $build s of the $save s; the rest is the watch's own part (the \
save taken as one, the restart) and the program's start to its line."$'\n'
    fi
done

browser="$(chromium-headless-shell --version 2>/dev/null || chromium --version)"
section="$(
    cat <<REPORT
## Watch mode

$(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD), with \`proof/bench/watch.sh --runs $runs\`, $(nproc) cores:
\`scripts/run.sh --watch\` on a private Xvfb, and \`scripts/run.sh --watch --web\` with the page open in ${browser}.
Each save appends a comment to source/app.cpp; the time runs to the new program's line, which it
writes once its window is open (on the web, the reloaded page's console line). Each run also saw a
broken build's error with nothing restarted, the fix's line, and Ctrl-C end everything.

| Figure | Save to the line | Rebuild alone (\`scripts/build.sh\`) | Target | |
| --- | --- | --- | --- | --- |
| Desktop (dev), median of $runs | $desktop_s s | $desktop_build_s s | < 1 s | $(verdict "$desktop_s" 0.999) |
| Web (web-dev), median of $runs | $web_s s | $web_build_s s | < 2.5 s | $(verdict "$web_s" 2.499) |

Against the floor of \`proof/bench/edit.sh\` (a comment appended to \`proof/bench/floor.cpp\`, then
\`$floor_edit\`, in the same dev build and display, timed to its end, which is a little past
the point where a program writes its line once its window is open), in rounds of 5 in alternating order, load
average $load_before before and $load_after after:

| Figure | Desktop save to the line | Floor | Ratio | Target | |
| --- | --- | --- | --- | --- | --- |
| Median of $runs of each | $desktop_ms ms | $floor_ms ms | $desktop_ratio | ≤ 1.2 | $(verdict "$desktop_ratio" 1.2) |

Missed targets:

${misses:-- none}
REPORT
)"
echo "$section"
echo "$section" | write_section "## Watch mode"
