#!/usr/bin/env bash
# Times the README's first command, scripts/run.sh, as root on a fresh
# minimal Debian system made by proof/fresh-debian.sh: its wall time,
# apt's share of it, and the lines that setup and the build print besides
# the program's own and run.sh's note about the private Xvfb, on a first run
# and on the second run after it. Prints
# the figures and writes them to their section of bench/RESULTS.md.
#
# Usage: bench/first-run.sh [RELEASE]   (default 12)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source proof/bench/common.sh
release="${1:-12}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs a command in a fresh system; sets the figures of its result line.
fresh_run() {
    proof/fresh-debian.sh --as root --command "$1" --logs "$work/$2" "$release"
    local log
    log="$(echo "$work/$2"/*.log)"
    read -r wall lines others < <(sed -n "s/^# result: .*: exit 0 after \([0-9.]*\) s, \([0-9]*\) lines, \([0-9]*\) besides.*/\1 \2 \3/p" "$log")
    apt="$(sed -n 's/^setup: installed [0-9]* packages in \([0-9]*\) s$/\1/p' "$log")"
    packages="$(sed -n 's/^setup: installed \([0-9]*\) packages in .*/\1/p' "$log")"
    [[ -n "$wall" ]] || { log "the run failed; its log:"; tail -n 20 "$log" >&2; exit 1; }
    # run.sh's own note about the private Xvfb is neither setup's nor the build's, nor is this script's timing.
    others=$((others - $(grep -c '^run: \|^bench: ' "$log" || true)))
    timed="$(sed -n 's/^bench: the run took \([0-9.]*\) s$/\1/p' "$log")"
}

log "the first run of scripts/run.sh on a fresh Debian $release"
fresh_run scripts/run.sh first
first=("$wall" "$lines" "$others" "${apt:-0}" "${packages:-0}")
log "the second run, after a first one"
fresh_run 'scripts/run.sh >/dev/null 2>&1; TIMEFORMAT="bench: the run took %R s"; time scripts/run.sh' second
second=("$timed" "$lines" "$others")

section="$(
    cat <<REPORT
## First run on a fresh Debian $release

$(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD), with \`proof/bench/first-run.sh $release\`: \`scripts/run.sh\`
as root on a minimal system made by \`proof/fresh-debian.sh\`. Lines are those on the terminal
besides the program's own (its line and raylib's log) and run.sh's note about the private Xvfb.

| Run | Wall time | apt | Lines from setup and the build | Target | |
| --- | --- | --- | --- | --- | --- |
| First | ${first[0]} s | ${first[3]} s, ${first[4]} packages ($(ratio "${first[3]}" "${first[0]}") of it) | ${first[2]} | ≤ 15 | $(verdict "${first[2]}" 15) |
| Second | ${second[0]} s | | ${second[2]} | 0 | $(verdict "${second[2]}" 0) |
REPORT
)"
echo "$section"
echo "$section" | write_section "## First run on a fresh Debian $release"
