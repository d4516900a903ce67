#!/usr/bin/env bash
# Measures hot reload under scripts/run.sh --watch in a fresh clone of the
# committed HEAD, whose game is proof/tests/reloading_game.cpp, in the
# shape of source/reloadable.hpp: the time from a save of its drawing to the
# first frame the new code draws, with the state kept (bench/reload.js drives
# it and fails a run whose frame count starts again); and the rebuild alone,
# for comparison. Prints the figures and writes them to the hot reload
# section of bench/RESULTS.md, of the target's own for a TARGET named, whose
# program run.sh --watch TARGET runs (such as windows, under wine).
#
# Usage: bench/reload.sh [TARGET] [--runs N]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"

source proof/bench/common.sh
source scripts/targets.sh
target=linux
if [[ -n "${1:-}" && "$1" != -* ]]; then
    target="$1"
    shift
fi
runs="$(count_option --runs 10 "$@")"
preset="$(target_field "$target" run)"
if [[ -z "$preset" ]]; then
    echo "usage: ${0#"$PWD/"} [TARGET] [--runs N], with TARGET one whose program runs here: $(target_names | tr '\n' ' ')" >&2
    exit 2
fi
mapfile -t setup < <(target_field "$target" setup)
scripts/setup.sh --watch "${setup[@]}" "${bench_packages[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
git clone --quiet "$root" "$work/clone"
cd "$work/clone"
cp proof/tests/reloading_game.cpp source/game.cpp
sed -i 's|add_executable(${PROJECT_NAME} source/app.cpp)|add_reloadable_game(${PROJECT_NAME} source/game.cpp)|' CMakeLists.txt

log "the $preset build of the game"
scripts/build.sh "$preset" -DBUILD_TESTING=OFF >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }

log "$runs saves, from each to the first frame of the new code"
node proof/bench/reload.js "$runs" "$target" >"$work/saves.json"
save_s="$(jq '.[]' "$work/saves.json" | median | awk '{ printf "%.3f", $1 / 1000 }')"
# Each edit a new constant, which a compiler cache cannot have, as a comment would be.
hyperfine --style=none --runs "$runs" \
    --prepare "printf 'namespace { [[maybe_unused]] constexpr int edit_%s = 1; }\n' \$(date +%s%N) >> source/game.cpp" \
    --export-json "$work/rebuild.json" "scripts/build.sh $preset" >/dev/null
build_s="$(jq '.results[0].times[]' "$work/rebuild.json" | median | awk '{ printf "%.3f", $1 }')"
load="$(cut -d ' ' -f 1-3 /proc/loadavg)"
cd "$root"

heading="## Hot reload" watch="scripts/run.sh --watch" bench="proof/bench/reload.sh"
if [[ "$target" != linux ]]; then
    heading="## Hot reload on $target" watch+=" $target" bench+=" $target"
fi
section="$(
    cat <<REPORT
$heading

$(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD), with \`$bench --runs $runs\`, $(nproc) cores,
load average $load at the end: \`$watch\` on a private Xvfb, the game of
proof/tests/reloading_game.cpp built by \`add_reloadable_game\` in the $preset build. Each save swaps
its drawing between a circle and a square of a size not built before, so that no compiler cache
has it; the time runs to the first frame that says the new drawing, whose frame count went on
from before the save in every run. The rebuild alone appends a new constant to the game each time.

| Figure | Save to the new frame, state kept | Rebuild alone (\`scripts/build.sh $preset\`) | Target | |
| --- | --- | --- | --- | --- |
| Median of $runs | $save_s s | $build_s s | ≤ 0.3 s | $(verdict "$save_s" 0.3) |
REPORT
)"
echo "$section"
echo "$section" | write_section "$heading"
