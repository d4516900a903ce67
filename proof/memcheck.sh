#!/usr/bin/env bash
# Proves that memcheck finds a leak in the game's own code, with its frame:
# in a scratch clone of the commit under test, a leak is planted in
# source/app.cpp, and scripts/run.sh --valgrind must end with status 99 and
# a report that names app.cpp at the planted line. scripts/check.sh runs the
# placeholder as it is, which must report nothing.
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
