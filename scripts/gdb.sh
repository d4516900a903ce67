#!/usr/bin/env bash
# gdb, with a display for the program it debugs: the user's, or a private
# Xvfb when there is none. The editor's debugger runs this in place of gdb.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail

if ! command -v gdb >/dev/null; then
    echo "gdb.sh: gdb is not installed (scripts/setup.sh --debuggers installs it)" >&2
    exit 1
fi

if [[ -n "${DISPLAY:-}" ]]; then
    exec gdb "$@"
fi
exec "$(dirname "${BASH_SOURCE[0]}")/with-xvfb.sh" gdb "$@"
