#!/usr/bin/env bash
# Runs a Windows program under wine: wine-run.sh PROGRAM.exe [ARGUMENTS...].
# Standard streams, DISPLAY and the exit status are the program's own. The
# wine prefix lives outside the clone, is created on first use and reused:
# ${XDG_CACHE_HOME:-~/.cache}/raylib-starter/wine, or WINEPREFIX if set.
set -euo pipefail

# A closed standard descriptor would be taken by the next file wine opens,
# such as its server's socket, and become the program's stream. Hold each
# one with /dev/null opened read-only, so that writes to it fail.
for fd in 0 1 2; do
    if [[ ! -e /proc/self/fd/$fd ]]; then
        eval "exec $fd</dev/null"
    fi
done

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
# started with, so they are started here with none (nor the lock below): a
# reader of the program's output would otherwise wait for them to end.
quietly() { "$@" </dev/null >/dev/null 2>&1 9>&-; }

# Creates the prefix $1 once; one creator at a time, the others wait for it.
create_prefix() {
    local prefix="$1" ready="$1/.raylib-starter-ready"
    if [[ -f "$ready" ]]; then
        return
    fi
    mkdir -p "$(dirname "$prefix")"
    {
        flock 9
        if [[ ! -f "$ready" ]]; then
            echo "wine-run: creating the wine prefix $prefix (once, about 20 s)" >&2
            WINEPREFIX="$prefix" quietly "$wine" wineboot -i
            # Without a window manager's part, wine does not wait for one when a window closes.
            WINEPREFIX="$prefix" quietly "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
            WINEPREFIX="$prefix" quietly wineserver -w
            touch "$ready"
        fi
    } 9>"$prefix.lock"
}

create_prefix "$WINEPREFIX"
if [[ -z "${DISPLAY:-}" ]]; then
    # Wine's desktop keeps the display of the program that opened it for a
    # few seconds after that program ends, and programs started meanwhile
    # share it: runs without a display get a wine of their own, so that they
    # never leave the others without one. It is a copy of the prefix in hard links.
    headless="$WINEPREFIX-headless"
    if [[ ! -d "$headless" ]]; then
        copy="$(mktemp -d "$headless.XXXXXX")"
        cp -al "$WINEPREFIX/." "$copy"
        # Whole or not at all; a copy made meanwhile by another run is as good.
        mv -T "$copy" "$headless" 2>/dev/null || rm -rf "$copy"
    fi
    export WINEPREFIX="$headless"
fi

# Starts a server that stays a minute after its last program, unless one is running.
if quietly wineserver -p 60; then
    quietly "$wine" cmd /c exit
fi
exec "$wine" "$@"
