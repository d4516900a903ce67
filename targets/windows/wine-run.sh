#!/usr/bin/env bash
# Runs a Windows program under wine: wine-run.sh PROGRAM.exe [ARGUMENTS...].
# Standard streams, DISPLAY and the exit status are the program's own. The
# wine prefix is WINEPREFIX if set, or else one outside the clone, created on
# first use and reused: wine in the project's cache folder (scripts/cache-dir.sh).
# RAYLIB_STARTER_WINE_PREFIX=DIR, with no WINEPREFIX, makes DIR a prefix of its
# own from that one, as each test suite does, so that suites running at once
# never share wine's desktop.
# wine-run.sh --prepare only creates it, so that no run's output carries the
# message that it is being created.
set -euo pipefail

# A closed standard descriptor would be taken by the next file wine opens,
# such as its server's socket, and become the program's stream. Hold each
# one with /dev/null opened read-only, so that writes to it fail.
for fd in 0 1 2; do
    if [[ ! -e /proc/self/fd/$fd ]]; then
        eval "exec $fd</dev/null"
    fi
done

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

# Wine copies its own DLLs into a new prefix as they are installed, which on
# Debian is with their debug information and symbols: some 500 MB of the
# prefix's 700, which no run here reads, as no debugger starts. The copies in
# the prefix $1 lose them, with mingw-w64's strip where the Windows build has
# installed it.
strip_builtins() {
    local strip
    strip="$(command -v x86_64-w64-mingw32-strip)" || return 0
    find "$1/drive_c" -type f -print0 | while IFS= read -r -d '' file; do
        # Wine's own DLLs say so at byte 64, after their DOS header.
        if cmp -s -n 16 -i 64:0 "$file" - <<<"Wine builtin DLL"; then
            printf '%s\0' "$file"
        fi
    done | xargs -0 -r -n 50 -P "$(nproc)" "$strip" --strip-all ||
        echo "wine-run: could not strip the debug information of every DLL in $1; those keep it" >&2
}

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
            strip_builtins "$prefix"
            touch "$ready"
        fi
    } 9>"$prefix.lock"
}

# Makes $2 a prefix of its own from the prefix $1, once: $1 in hard links,
# but for the registry, which wine rewrites in place (a full copy where hard
# links cannot reach).
copy_prefix() {
    local from="$1" to="$2" copy registry
    if [[ -d "$to" ]]; then
        return
    fi
    mkdir -p "$(dirname "$to")"
    copy="$(mktemp -d "$to.XXXXXX")"
    if ! cp -al "$from/." "$copy" 2>/dev/null; then
        rm -rf "$copy"
        mkdir "$copy"
        cp -a "$from/." "$copy"
    fi
    for registry in "$from"/*.reg; do
        cp --remove-destination "$registry" "$copy/"
    done
    # Whole or not at all; a copy made meanwhile by another run is as good.
    mv -T "$copy" "$to" 2>/dev/null || rm -rf "$copy"
}

# A WINEPREFIX of the user's own is used as it is.
if [[ -z "${WINEPREFIX:-}" ]]; then
    prefix="$("$(dirname "${BASH_SOURCE[0]}")/../../scripts/cache-dir.sh")/wine"
    create_prefix "$prefix"
    if [[ -n "${RAYLIB_STARTER_WINE_PREFIX:-}" ]]; then
        copy_prefix "$prefix" "$RAYLIB_STARTER_WINE_PREFIX"
        prefix="$RAYLIB_STARTER_WINE_PREFIX"
    fi
    if [[ -z "${DISPLAY:-}" ]]; then
        # Wine's desktop keeps the display of the program that opened it for
        # a few seconds after that program ends, and programs started
        # meanwhile share it: runs without a display get a wine of their own,
        # so that they never leave the others without one.
        copy_prefix "$prefix" "$prefix-no-display"
        prefix="$prefix-no-display"
    fi
    export WINEPREFIX="$prefix"
fi

if [[ "${1:-}" == --prepare ]]; then
    exit 0
fi

# Starts a server that stays a minute after its last program, unless one is running.
if quietly wineserver -p60; then
    quietly "$wine" cmd /c exit
fi
exec "$wine" "$@"
