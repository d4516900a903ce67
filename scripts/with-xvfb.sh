#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb, which is stopped when the
# command ends; exits with the command's status. The command reaches that
# server alone: no Wayland compositor of the user's desktop, and an empty
# runtime directory of its own, so that Wayland's client library looks
# nowhere and says nothing.
# XVFB_SCREEN=WIDTHxHEIGHTxDEPTH gives the server a screen of that size in
# place of 1024x768x24.
set -euo pipefail

# The server's own exit status, on being stopped, is not the command's. The
# cleanup knows its folder's name before the folder is made, so that a
# signal in between leaves nothing behind. A name in use is not ours to remove.
# bash runs no EXIT trap when a signal ends it, so until the command runs, a
# Ctrl+C or SIGTERM ends the script through exit, which does; the server is
# this shell's job from its fork on, before its pid is in a variable.
work="${TMPDIR:-/tmp}/with-xvfb.$$.$RANDOM$RANDOM"
# A job still between its fork and its program's start can lose a SIGTERM
# to the shell's own handler, which the exec then drops: the signal is sent
# again until the job has ended, for 10 s, and then SIGKILL.
# shellcheck disable=SC2046,SC2317 # one word a job; called by the trap
stop_jobs() {
    local tries
    for ((tries = 0; tries < 1000; tries++)); do
        kill $(jobs -rp) 2>/dev/null || break
        sleep 0.01
    done
    kill -KILL $(jobs -rp) 2>/dev/null || true
    wait 2>/dev/null || true
}
# The cleanup ignores the Ctrl+C or SIGTERM that reaches the whole group,
# which would otherwise cut its rm short.
trap 'trap "" INT TERM; stop_jobs; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if ! mkdir -m 0700 "$work"; then
    trap - EXIT
    echo "with-xvfb: cannot make the folder $work" >&2
    exit 1
fi
display_file="$work/display"
runtime_dir="$work/runtime"
mkdir -m 0700 "$runtime_dir"
# A session of its own: a terminal's Ctrl+C goes to the whole of its
# foreground process group, and the server must outlive the command. Out of
# the group, a kill of it would miss the server: it ends with this shell.
setsid setpriv --pdeathsig TERM Xvfb -displayfd 3 -nolisten tcp -screen 0 "${XVFB_SCREEN:-1024x768x24}" 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
# As long as the tests' own servers may take: on a busy disk, it can be seconds.
for _ in $(seq 600); do
    if [[ -s "$display_file" ]] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        break
    fi
    sleep 0.05
done
if [[ ! -s "$display_file" ]]; then
    echo "with-xvfb: Xvfb did not start within 30 s" >&2
    exit 1
fi

# The command takes a Ctrl+C or SIGTERM as it will, a game's frame loop as
# a request to close, and this shell waits for it: bash runs a trap's handler
# once the command has ended, where the default action would end the shell,
# and the server, first. A handler, not an ignore, which exec would pass on.
trap : INT TERM
status=0
(
    unset WAYLAND_DISPLAY WAYLAND_SOCKET XDG_SESSION_TYPE
    export XDG_RUNTIME_DIR="$runtime_dir" DISPLAY=":$(<"$display_file")"
    exec "$@"
) || status=$?
exit "$status"
