#!/usr/bin/env bash
# Proves that two suites run at once, as two clones' or two presets' would:
# the test preset PRESET (default: windows-ci) in its build directory and in
# a second one beside it (suffix -beside), started together. Each suite's
# log goes to standard error after both end; it fails if either does.
#
# Usage: proof/side-by-side.sh [PRESET]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
exec >&2
preset="${1:-windows-ci}"

say() { echo "side-by-side: $*"; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
suffixes=("" -beside)
# Set up, built and passed alone first; the second is only built. Then the two start together.
# CI ran the suite alone just before. Here, without the cases that build the
# project again as another form of it, which test nothing of two at once.
variants=-DTESTS_BUILD_VARIANTS=OFF
if ! scripts/build.sh "$preset" -DBUILD_TESTING=ON "$variants" >"$work/alone.log" 2>&1 ||
    ! scripts/build.sh --build-suffix -beside "$preset" -DBUILD_TESTING=ON "$variants" >>"$work/alone.log" 2>&1; then
    tail -n 60 "$work/alone.log"
    say "a $preset build failed; the end of the log is above"
    exit 1
fi
start=$SECONDS
pids=()
for suffix in "${suffixes[@]}"; do
    RAYLIB_STARTER_BUILD_SUFFIX="$suffix" ctest --preset "$preset" >"$work/suite$suffix.log" 2>&1 &
    pids+=($!)
done
failed=0
for index in "${!suffixes[@]}"; do
    suffix="${suffixes[$index]}"
    if ! wait "${pids[$index]}"; then
        cat "$work/suite$suffix.log"
        say "build/$preset$suffix: its suite failed beside the other; its log is above"
        failed=1
    fi
done
((failed == 0)) || exit 1
say "two $preset suites at once passed in $((SECONDS - start)) s"
