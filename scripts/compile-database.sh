# Sourced by the scripts that read a build's compile_commands.json.

# The project's own files a database compiles, one a line, from the top of the tree.
database_units() {
    sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$1" | sed "s|^$PWD/||" | grep -v '^/\|^build/' | sort -u
}

# The compiler a database names, which alone knows the build's target.
database_compiler() {
    sed -n 's/^ *"command": "\([^ ]*\) .*/\1/p' "$1" | head -n 1
}

# A pattern for clang's name of a compiler's target, as in -triple x86_64-w64-windows-gnu.
clang_target_pattern() {
    local machine os
    machine="$("$1" -dumpmachine)"
    case "$machine" in
    *-mingw32) os=windows-gnu ;;
    *-linux-gnu) os=linux-gnu ;;
    *) os="${machine##*-}" ;;
    esac
    echo "${machine%%-*}-[^ ]*$os"
}
