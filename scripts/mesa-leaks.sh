#!/usr/bin/env bash
# What the leak checks, the sanitize suite (tests/CMakeLists.txt) and
# scripts/valgrind.sh, do about the GL driver's own memory, by the Mesa
# version installed here (Debian's libgl1-mesa-dri):
#   scripts/mesa-leaks.sh preload     the libraries to preload, for LD_PRELOAD
#   scripts/mesa-leaks.sh lsan        LeakSanitizer's suppressions
#   scripts/mesa-leaks.sh valgrind    memcheck's suppressions
# Each prints its lines on standard output; a machine without that Mesa
# package gets the entries that hold for every version.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail

# The table: the first Mesa major version an entry holds for, what is done
# (preload: kept loaded to the end, so that the memory it keeps for the life
# of the process stays reachable, where unloaded before the leak check it
# would show as lost with frames of ???; suppress: its own leaks go
# unreported, leaks of the driver that no game can free), the library, and why.
table() {
    cat <<'EOF'
0 preload libX11.so.6 GLFW 3.4 loads it itself and unloads it at glfwTerminate
0 preload libGL.so.1 GLFW loads it itself and unloads it at glfwTerminate
0 preload /usr/$LIB/dri/swrast_dri.so the software driver of the tests' Xvfb, unloaded with the display
25 suppress libGLX_mesa.so.0 Mesa 25's GLX loses its screen's configs, allocated as GLFW makes its context (lost, or by a pointer into them possibly lost)
EOF
}

usage() {
    echo "mesa-leaks: $1; use scripts/mesa-leaks.sh preload|lsan|valgrind" >&2
    exit 2
}
(($# == 1)) || usage "one argument"

version="$(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null || true)"
major="${version%%.*}"
[[ "$major" =~ ^[0-9]+$ ]] || major=0

# The libraries of the entries of one kind that hold for this Mesa.
entries() {
    table | awk -v kind="$1" -v major="$major" '$2 == kind && major >= $1 { print $3 }'
}

case "$1" in
preload) entries preload | paste -s -d ' ' ;;
lsan) entries suppress | sed 's/^/leak:/' ;;
valgrind)
    for library in $(entries suppress); do
        printf '{\n   %s\n   Memcheck:Leak\n   match-leak-kinds: definite,possible\n   fun:*alloc\n   obj:*/%s*\n}\n' \
            "$library" "$library"
    done
    ;;
*) usage "unknown argument \"$1\"" ;;
esac
