#!/usr/bin/env bash
# Holds wine's desktop for the Windows suite:
#   wine-desktop.sh hold PID_FILE LAUNCHER SCREEN   before the first case
#   wine-desktop.sh release PID_FILE                after the last
# Every program of a wine prefix joins one desktop process (explorer.exe
# /desktop), which the first of them starts on its own display and which
# ends when its display does or a moment after its last program. The cases
# come and go, each on a display of its own; a program that starts as that
# desktop goes cannot open its window. So a wine program on a display of its
# own starts the desktop and keeps it up for the whole suite. It also ends
# when the command that held it (ctest) does, should the release never come.
# The desktop takes the size of that display's screen, SCREEN (Xvfb's
# -screen, the cases' own), for as long as wine's server runs: a window is
# shrunk to fit it, and raylib centres its window in its work area.
set -euo pipefail

usage() {
    echo "usage: wine-desktop.sh hold PID_FILE LAUNCHER SCREEN | release PID_FILE" >&2
    exit 2
}
fail() {
    echo "wine-desktop: $*" >&2
    exit 1
}

# The value of the variable $2 in the environment of process $1.
environment_of() {
    tr "\0" "\n" 2>/dev/null <"/proc/$1/environ" | sed -n "s/^$2=//p"
}

# The holder's session: its wine program, and the one display it uses. The
# PID file names the session while it lasts.
keep() {
    local pid_file="$1" watched="$2" launcher="$3" screen="$4"
    echo $$ >"$pid_file"
    XVFB_SCREEN="$screen" "$(dirname "${BASH_SOURCE[0]}")/../../scripts/with-xvfb.sh" "$launcher" notepad.exe &
    while kill -0 "$watched" 2>/dev/null && kill -0 $! 2>/dev/null; do
        sleep 1
    done
    rm -f "$pid_file"
    kill -- -$$
}

# Whether the desktop that the holder's program joined is up on the holder's display.
desktop_is_up() {
    local program display prefix desktop
    program="$(pgrep -s "$1" -x notepad.exe | head -n 1)"
    [[ -n "$program" ]] || return 1
    display="$(environment_of "$program" DISPLAY)"
    prefix="$(environment_of "$program" WINEPREFIX)"
    for desktop in $(pgrep -x explorer.exe); do
        if [[ "$(environment_of "$desktop" WINEPREFIX)" == "$prefix" &&
            "$(environment_of "$desktop" DISPLAY)" == "$display" ]]; then
            return 0
        fi
    done
    return 1
}

hold() {
    local pid_file="$1" launcher="$2" screen="$3" holder="" deadline=$((SECONDS + 60))
    # The prefix first: its creation's message is no case's output.
    "$launcher" --prepare
    while ((SECONDS < deadline)); do
        # The holder's program meets the same desktop as any other: on a
        # loaded machine it may end at once, and is started again.
        if [[ -z "$holder" ]] || ! kill -0 "$holder" 2>/dev/null; then
            # All streams closed: ctest waits for the end of the setup's output.
            setsid "$0" keep "$pid_file" "$PPID" "$launcher" "$screen" </dev/null >/dev/null 2>&1 &
            holder=$!
        fi
        if desktop_is_up "$holder"; then
            return
        fi
        sleep 0.1
    done
    release "$pid_file"
    fail "wine's desktop was not up on the holder's display after 60 s"
}

release() {
    local pid_file="$1"
    if [[ -f "$pid_file" ]]; then
        kill -- -"$(<"$pid_file")" 2>/dev/null || true
        rm -f "$pid_file"
    fi
}

case "${1:-} $#" in
"hold 4") hold "$2" "$3" "$4" ;;
"release 2") release "$2" ;;
"keep 5") keep "$2" "$3" "$4" "$5" ;;
*) usage ;;
esac
