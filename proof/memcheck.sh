#!/usr/bin/env bash
# Proves the memcheck step, in a scratch clone of the commit under test: it
# finds a leak in the game's own code, with its frame (a leak planted in
# source/app.cpp, and scripts/run.sh --valgrind must end with status 99 and a
# report that names app.cpp at the planted line), and it ends on a game with
# a frame loop, whose window nobody closes but the step (the loop of
# source/frame_loop.hpp's own comment, and the run must end with status 0 and
# no error). scripts/check.sh runs the placeholder as it is, which must report
# nothing.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

say() { echo "memcheck: $*" >&2; }
fail() {
    say "$*"
    exit 1
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
git clone --quiet "$repo" "$work/game"
cd "$work/game"
# Written to standard error, so that no compiler drops the allocation; in
# main, whose frame the report must name.
sed -i '/^int main() {$/,$ s|^\( *\)write_console_line();$|&\n\1std::fputs(std::strcpy(static_cast<char*>(std::malloc(16)), "planted leak\\n"), stderr);|' \
    source/app.cpp
line="$(grep -n '"planted leak' source/app.cpp | cut -d: -f1)"
[[ -n "$line" ]] || fail "found no write_console_line(); line in main to plant the leak after in source/app.cpp"

start=$SECONDS
status=0
scripts/run.sh --valgrind >"$work/out" 2>"$work/err" || status=$?
say "the planted leak's run took $((SECONDS - start)) s, its build included"
if ((status != 99)) || ! grep -q "definitely lost in loss record" "$work/err" ||
    ! grep -q "by 0x[0-9A-F]*: main (app.cpp:$line)" "$work/err"; then
    tail -n 40 "$work/err" >&2
    fail "scripts/run.sh --valgrind ended with status $status; it should end with 99 and report the leak at app.cpp:$line"
fi
say "the leak planted at app.cpp:$line was found, with its frame, and the run ended with status 99"

# The frame loop that source/frame_loop.hpp's comment shows, in place of the leak, before CloseWindow().
git checkout --quiet source/app.cpp
loop="$(sed -n '/^\/\/     run_frame_loop(/,/^\/\/     });$/s|^//     |        |p' source/frame_loop.hpp)"
[[ -n "$loop" ]] || fail "found no frame loop in the comment of source/frame_loop.hpp"
sed -i 's|^#include "os.hpp"$|#include "frame_loop.hpp"\n&|' source/app.cpp
awk -v loop="$loop" '/^ *CloseWindow\(\);$/ { print loop } { print }' source/app.cpp >"$work/app.cpp"
mv "$work/app.cpp" source/app.cpp
grep -q '^ *run_frame_loop(' source/app.cpp || fail "found no CloseWindow(); line to put the frame loop before in source/app.cpp"

# As check.sh runs it, bounded so that a window left open fails the proof instead of hanging it.
start=$SECONDS
status=0
timeout --kill-after=10 300 env -u DISPLAY scripts/run.sh --valgrind >"$work/out" 2>"$work/err" || status=$?
say "the frame-loop game's run took $((SECONDS - start)) s, its build included"
if ((status != 0)) || ! grep -q "ERROR SUMMARY: 0 errors" "$work/err"; then
    tail -n 40 "$work/err" >&2
    fail "scripts/run.sh --valgrind ended with status $status on a game with a frame loop; it should close its window and end with 0, without error"
fi
say "the frame-loop game's window was closed, and its run ended with status 0 and no error"
