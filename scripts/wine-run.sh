#!/usr/bin/env bash
# Runs a Windows program under wine: wine-run.sh PROGRAM.exe [ARGUMENTS...].
# Standard streams, DISPLAY and the exit status are the program's own. The
# wine prefix lives outside the clone, is created on first use and reused:
# ${XDG_CACHE_HOME:-~/.cache}/raylib-starter/wine, or WINEPREFIX if set.
set -euo pipefail

export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/raylib-starter/wine}"
# No wine chatter; no Mono or Gecko installers; no debugger, whose crash dump would go to standard output.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

# Debian's wine64 alone puts no wine in PATH.
wine=/usr/lib/wine/wine64
if [[ ! -x "$wine" ]]; then
    wine="$(command -v wine64 || command -v wine || true)"
fi
if [[ -z "$wine" ]]; then
    echo "wine-run: wine is not installed (scripts/setup.sh --windows installs it)" >&2
    exit 1
fi

# Wine's helper processes outlive the run and keep the streams they were
# started with, so they are started here with none: a reader of the
# program's output would otherwise wait for them to end.
quietly() { "$@" </dev/null >/dev/null 2>&1 3>&- 4>&-; }

ready="$WINEPREFIX/.raylib-starter-ready"
if [[ ! -f "$ready" ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    # One creator at a time; the others wait for it and then find the prefix ready.
    {
        flock 9
        if [[ ! -f "$ready" ]]; then
            echo "wine-run: creating the wine prefix $WINEPREFIX (once, about 20 s)" >&2
            quietly "$wine" wineboot -i
            # Without a window manager's part, wine does not wait for one when a window closes.
            quietly "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
            quietly wineserver -w
            touch "$ready"
        fi
    } 9>"$WINEPREFIX.lock"
fi

# Starts a server that stays a minute after its last program, unless one is running.
if quietly wineserver -p 60; then
    quietly "$wine" cmd /c exit
fi
exec "$wine" "$@"
