#!/usr/bin/python3
# Runs a command on DISPLAY and asks each window it shows to close once the
# window has been open for close_after_ms of tests/support/harness.json, as
# the tests' runs close a window still open: with a close request
# (WM_DELETE_WINDOW), which a window manager sends for its close button and
# raylib reports through WindowShouldClose. For a display that nobody sees,
# such as the private Xvfb of scripts/valgrind.sh. Exits with the command's
# status. Debian's own python3, for its python3-xlib (scripts/setup.sh
# --debuggers, or --tests).
#
# Usage: scripts/close-windows.py COMMAND [ARGUMENTS...]
import json
import os
import signal
import subprocess
import sys
import time

try:
    from Xlib import X, display, error, protocol
except ImportError:
    sys.exit("close-windows: python3-xlib is not installed (scripts/setup.sh --debuggers installs it)")

if len(sys.argv) < 2:
    sys.exit("close-windows: no command given; use scripts/close-windows.py COMMAND [ARGUMENTS...]")
harness = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support", "harness.json")
with open(harness, encoding="utf-8") as settings:
    close_after = json.load(settings)["close_after_ms"] / 1000

try:
    server = display.Display()
except error.DisplayError as failure:
    sys.exit(f"close-windows: cannot reach the display: {failure}")
# A window may be destroyed between the listing and the request for it.
server.set_error_handler(lambda *_: None)
wm_protocols = server.intern_atom("WM_PROTOCOLS")
wm_delete_window = server.intern_atom("WM_DELETE_WINDOW")


def shown_and_closable(window):
    try:
        return (window.get_attributes().map_state == X.IsViewable
                and wm_delete_window in window.get_wm_protocols())
    except error.XError:
        return False


# A Ctrl+C or SIGTERM to the whole group is the command's to take as it
# will, and this waits for it: a handler, not an ignore, which the command
# would inherit. One the command was started to ignore stays ignored.
for number in (signal.SIGINT, signal.SIGTERM):
    if signal.getsignal(number) != signal.SIG_IGN:
        signal.signal(number, lambda *_: None)
command = subprocess.Popen(sys.argv[1:])
shown_at = {}
asked = set()
while True:
    try:
        status = command.wait(timeout=0.1)
        break
    except subprocess.TimeoutExpired:
        pass
    try:
        now = time.monotonic()
        for window in server.screen().root.query_tree().children:
            if window.id in asked or not shown_and_closable(window):
                continue
            if now - shown_at.setdefault(window.id, now) >= close_after:
                window.send_event(protocol.event.ClientMessage(
                    window=window, client_type=wm_protocols, data=(32, [wm_delete_window, X.CurrentTime, 0, 0, 0])))
                asked.add(window.id)
        server.flush()
    except error.ConnectionClosedError:
        # The server has gone, and nothing is left to close.
        status = command.wait()
        break
# As a shell gives the status of a command that a signal ended.
sys.exit(status if status >= 0 else 128 - status)
