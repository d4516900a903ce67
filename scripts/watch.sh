#!/usr/bin/env bash
# Rebuilds and restarts the program on every saved change to what it is built
# from, until Ctrl-C: watch.sh PRESET [--server SERVER | LAUNCHER...] --
# [ARGUMENTS...], run by scripts/run.sh --watch once the first build is done.
# One watcher runs through builds and restarts, on the project's top folder
# with its other trees (build/, .git/, docs/...) left out, so that no save
# goes unseen: a file saved by renaming another over it is seen in its
# folder, a folder made later is watched as it comes, and a save made while
# a build runs brings another build once that one ends. A save that makes,
# moves or removes a folder, or links one at the top, gets a fresh watcher
# before its build, since inotifywait may miss a folder made in a new one
# before it watches that, and follows no link: the old watcher is let go
# once the new one's watches are there.
# A failed build shows its errors and keeps the running program. The program
# is ended as its close button would end it, with SIGTERM, and killed if it is
# still there after WATCH_STOP_SECONDS (default 5). A program that reloads its
# code (the build's program-reloads says so: source/reload_host.cpp) is asked
# to reload it instead when the build changed that code and not the program,
# with SIGUSR1 or by the file that program-reloads names, and keeps its state. For a page, its target's server runs instead, and the open
# page reloads itself once the new build is served. Without a display the
# programs share one private Xvfb.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# What the build is made from, at the top of the project, whether it is there
# yet or made during the watch.
watched_folders=(source resources third_party cmake targets)
watched_files=(CMakeLists.txt CMakePresets.json)
folders="$(IFS='|' && echo "${watched_folders[*]}")"
files="$(IFS='|' && echo "${watched_files[*]//./\\.}")"
# The paths of the watcher's events.
watched_paths="^\\./(($folders)(/|$)|($files)$)"
watched="${watched_folders[*]} ${watched_files[*]}"

preset="$1"
shift
server=""
if [[ "$1" == --server ]]; then
    server="$2"
    shift 2
fi
launcher=()
while [[ "$1" != -- ]]; do
    launcher+=("$1")
    shift
done
shift
program="$(readlink -f "build/$preset/program")"
# Made by the build of a program that reloads its code (cmake/HotReload.cmake).
reload_marker="build/$preset/program-reloads"

# Descriptors 6 to 9 are held by this script alone: the page server's
# input, the watcher's events, the private Xvfb's keep-alive, and the next
# watcher's events while it starts, which each ends when this script lets go
# of it, however it ends.
work="$(mktemp -d "${TMPDIR:-/tmp}/watch.XXXXXX")"
program_pid="" watcher_pid="" next_watcher_pid="" server_pid="" xvfb_pid="" watchers=0
cleanup() {
    trap - INT TERM EXIT
    stop_program
    local pid
    for pid in $watcher_pid $next_watcher_pid; do
        kill "$pid" 2>/dev/null || true
    done
    exec 6>&- 7<&- 8>&- 9<&-
    for pid in $watcher_pid $next_watcher_pid $server_pid $xvfb_pid; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM
trap cleanup EXIT

# Whether the program is still this script's running job: once it has ended,
# its pid may be another process's, which no signal may reach.
program_running() {
    [[ -n "$program_pid" ]] && jobs -rp | grep -qx "$program_pid"
}

# No return in here: bash leaves an EXIT trap at a return in a function it
# calls, when the trap runs for an exit made in a function.
stop_program() {
    if [[ -n "$program_pid" ]]; then
        if program_running; then
            kill -TERM "$program_pid" 2>/dev/null || true
        fi
        local deadline=$((SECONDS + ${WATCH_STOP_SECONDS:-5}))
        while program_running && ((SECONDS < deadline)); do
            sleep 0.02
        done
        if program_running && kill -KILL "$program_pid" 2>/dev/null; then
            echo "watch: the program was still running ${WATCH_STOP_SECONDS:-5} s after SIGTERM, so it was killed" >&2
        fi
        wait "$program_pid" 2>/dev/null || true
        program_pid=""
    fi
}

# A program that reloads is started with SIGUSR1 ignored until it takes it,
# so that one sent while it starts is lost rather than the end of it.
start_program() {
    if [[ -f "$reload_marker" ]]; then
        trap '' USR1
    fi
    "${launcher[@]}" "$program" "$@" 6>&- 7<&- 8>&- &
    program_pid=$!
    trap - USR1
}

# Whether an event calls for a fresh watcher: a folder made, moved or
# removed, or a watched folder's own name at the top, which may now be a link.
reshapes() { [[ "$1" == *ISDIR* || "$2" =~ ^\./($folders)$ ]]; }

# Watches the top folder but for its trees that are not in the watched set,
# which a build would flood, and keeps to the set the events, and so the
# folders watched as they are made. The recursion follows no link, so a
# watched folder that is one is watched by its name. The new watcher takes
# descriptor 7 once its watches are there; a folder that the old one saw
# made meanwhile may be one that the new one missed, so reshaped says to
# start another.
start_watcher() {
    local left_out=() linked=() folder
    for folder in ./*/ ./.[!.]*/ ./..?*/; do
        folder="${folder%/}"
        if [[ ! -d "$folder" ]]; then
            continue
        elif [[ ! "${folder#./}" =~ ^($folders)$ ]]; then
            left_out+=("@$folder")
        elif [[ -L "$folder" ]]; then
            linked+=("$folder")
        fi
    done
    watchers=$((watchers + 1))
    local log="$work/watcher-$watchers.log"
    : >"$log"
    exec 9< <(exec inotifywait -m -r -e close_write,attrib,create,delete,moved_to,moved_from --format '%e %w%f' \
        --include "$watched_paths" . "${linked[@]}" "${left_out[@]}" 2>"$log" 6>&- 7<&- 8>&-)
    next_watcher_pid=$!
    local _
    for _ in $(seq 1000); do
        if grep -q '^Watches established' "$log" || ! kill -0 "$next_watcher_pid" 2>/dev/null; then
            break
        fi
        sleep 0.01
    done
    if ! grep -q '^Watches established' "$log"; then
        echo "watch: inotifywait could not watch $watched:" >&2
        sed 's/^/  /' "$log" >&2
        exit 1
    fi
    reshaped=false
    if [[ -n "$watcher_pid" ]]; then
        kill "$watcher_pid" 2>/dev/null || true
        local events path
        while read -r -u 7 events path; do
            if reshapes "$events" "$path"; then
                reshaped=true
            fi
        done
        wait "$watcher_pid" 2>/dev/null || true
    fi
    exec 7<&9 9<&-
    watcher_pid="$next_watcher_pid" next_watcher_pid="" watcher_log="$log"
}

if [[ -n "$server" ]]; then
    exec 6> >(exec node "$server" --watch "build/$preset" "$(basename "$program")" 7<&- 8>&-)
    server_pid=$!
    restart() { echo reload >&6; }
else
    if [[ -z "${DISPLAY:-}" ]]; then
        echo "watch: no display (DISPLAY is unset), so the program runs under a private Xvfb" >&2
        # The server's keep-alive ignores the group's Ctrl-C or SIGTERM, which a
        # game takes as a request to close: the game closes on its display, and
        # the server goes once the cleanup has ended the program and let go of 8.
        exec 8> >(exec scripts/with-xvfb.sh bash -c 'trap "" INT TERM; echo "$DISPLAY" >"$0"; read -r _ || true' \
            "$work/display" >/dev/null 6>&- 7<&-)
        xvfb_pid=$!
        while [[ ! -s "$work/display" ]]; do
            if ! kill -0 "$xvfb_pid" 2>/dev/null; then
                echo "watch: the private Xvfb did not start" >&2
                exit 1
            fi
            sleep 0.02
        done
        DISPLAY="$(<"$work/display")"
        export DISPLAY
    fi
    # The program reloads the new code in place while it runs, as itself.
    reloads() {
        [[ -f "$reload_marker" ]] && program_running &&
            ! [[ "$program" -nt "$work/built" ]]
    }
    restart() {
        if reloads; then
            echo "watch: the program reloads the game's code" >&2
            # Asked by the file the marker names, on a system without signals, or else by SIGUSR1.
            local request
            request="$(<"$reload_marker")"
            if [[ -n "$request" ]]; then
                : >"$request"
            else
                kill -USR1 "$program_pid"
            fi
        else
            stop_program
            start_program "$@"
        fi
    }
    start_program "$@"
fi

start_watcher
echo "watch: rebuilding on each change to $watched; Ctrl-C stops" >&2
# What runs for the whole watch must go on running: a page server or an Xvfb
# that ended is a watch that cannot show anything more.
helpers_alive() {
    if [[ -n "$server_pid" ]] && ! kill -0 "$server_pid" 2>/dev/null; then
        echo "watch: the page server ended (what it said is above); stopping" >&2
        exit 1
    fi
    if [[ -n "$xvfb_pid" ]] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "watch: the private Xvfb ended; stopping" >&2
        exit 1
    fi
}

while :; do
    status=0
    read -r -t 1 -u 7 events changed || status=$?
    if ((status > 128)); then
        helpers_alive
        continue
    elif ((status != 0)); then
        break
    fi
    # An editor's save is several events; they make one rebuild.
    path="$changed" reshaped=false
    while :; do
        if reshapes "$events" "$path"; then
            reshaped=true
        fi
        read -r -t 0.02 -u 7 events path || break
    done
    while $reshaped; do
        start_watcher
    done
    echo "watch: ${changed#./} changed; rebuilding" >&2
    # What the build changes is newer than this.
    : >"$work/built"
    if scripts/build.sh "$preset" 6>&- 7<&- 8>&-; then
        helpers_alive
        restart "$@"
    else
        echo "watch: the build failed; what was running goes on" >&2
    fi
done
echo "watch: inotifywait ended:" >&2
sed 's/^/  /' "$watcher_log" >&2
exit 1
