#!/usr/bin/env bash
# Proves that the suites' bounds catch a hang and never a slow run: the
# cases that wait on a page or a window run beside CPU hogs that keep five
# times as many tasks as there are cores busy, as on CI's machine when its
# legs and fresh systems run at once, and pass. They are the page checks and
# the launcher's bound in Chromium and Firefox; under wine, the program's
# normal runs and its window, and the program started as Explorer starts it
# (console and GUI, whose build runs beside the hogs too); and the close
# requests to a game's frame loop. Each suite's log goes
# to standard error when it fails. The hogs stop with the leg, whatever
# happens, and at their own time limit should the leg be killed.
#
# Usage: proof/crowded.sh    (after the ci, windows-ci and web-ci suites are built, as CI builds them)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
exec >&2

say() { echo "crowded: $*"; }

# Each suite's test preset, and the cases of it that run beside the hogs.
suites=(
    "ci ^Signals/CloseRequest\."
    "windows-ci ^(Window|Arguments/Run|Programs/StartedAsExplorerDoes)\."
    "web-ci ^web\.(chromium|firefox)\."
)
hogs=$((5 * $(nproc)))
# Far beyond the leg's own time: only a leg killed before its cleanup leaves them that long.
hog_seconds=900

scripts/setup.sh stress-ng
# With the cases that build the program again, which another leg may have left out of the build
# (proof/side-by-side.sh): the GUI program's build is one of those that run beside the hogs.
for suite in "${suites[@]}"; do
    read -r preset _ <<<"$suite"
    scripts/build.sh "$preset" -DBUILD_TESTING=ON -DTESTS_BUILD_VARIANTS=ON >/dev/null
done

work="$(mktemp -d)"
# A session of its own, so that the hogs go with their group.
setsid stress-ng --cpu "$hogs" --timeout "$hog_seconds" >/dev/null 2>&1 &
hog_group=$!
trap 'kill -- -"$hog_group" 2>/dev/null || true; wait "$hog_group" 2>/dev/null || true; rm -rf "$work"' EXIT

start=$SECONDS
pids=()
for index in "${!suites[@]}"; do
    read -r preset cases <<<"${suites[$index]}"
    ctest --preset "$preset" -R "$cases" >"$work/$index.log" 2>&1 &
    pids+=($!)
done
failed=0
for index in "${!suites[@]}"; do
    read -r preset cases <<<"${suites[$index]}"
    if ! wait "${pids[$index]}"; then
        cat "$work/$index.log"
        say "the $preset cases $cases failed beside $hogs CPU hogs; their log is above"
        failed=1
    fi
done
((failed == 0)) || exit 1
say "the cases that wait on a page or a window passed beside $hogs CPU hogs on $(nproc) cores in $((SECONDS - start)) s"
