#!/usr/bin/env bash
# Runs an arm64 Linux program here under qemu-user: qemu-run.sh PROGRAM
# [ARGUMENTS...]. Standard streams, DISPLAY and the exit status are the
# program's own. The program's libraries come from Debian's arm64 multiarch,
# its C library too: the cross compiler's older copy of it, in
# /usr/aarch64-linux-gnu, never returns from pthread_create under qemu-user
# here, so that a program hangs as soon as it starts a thread.
# Mesa's softpipe draws, since llvmpipe's JIT spins under qemu and does not
# end on SIGTERM; a run still going after ARM64_RUN_SECONDS (default 60) is
# ended with SIGKILL, with everything it started.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail

qemu="$(command -v qemu-aarch64-static || command -v qemu-aarch64 || true)"
if [[ -z "$qemu" ]]; then
    echo "qemu-run: qemu-user is not installed (scripts/setup.sh --arm64 installs it)" >&2
    exit 1
fi

export GALLIUM_DRIVER=softpipe
exec timeout --signal=KILL "${ARM64_RUN_SECONDS:-60}" "$qemu" -L / "$@"
