# shellcheck shell=bash
# Sourced by the scripts that read the targets: each is a folder of targets/,
# whose target.txt is its row (targets/README.md).
targets_dir="$(dirname "${BASH_SOURCE[0]}")/../targets"

# The targets' names: this machine's own first, then the others by name.
target_names() {
    echo linux
    local row
    for row in "$targets_dir"/*/target.txt; do
        row="${row%/target.txt}"
        [[ "${row##*/}" == linux ]] || echo "${row##*/}"
    done
}

# The values of a target's field, one a line; none when it has no such field
# or there is no such target.
target_field() {
    [[ -f "$targets_dir/$1/target.txt" ]] || return 0
    awk -v field="$2" '$1 == field { for (i = 2; i <= NF; i++) print $i }' "$targets_dir/$1/target.txt"
}

# The target whose row has the value in the field, such as the one with a
# preset among its presets; none when no row has it.
target_with() {
    local name
    for name in $(target_names); do
        if target_field "$name" "$1" | grep -qxF -- "$2"; then
            echo "$name"
            return
        fi
    done
}

# The pinned program of a check tool, such as clang-format-19 for clang-format:
# the package of that name in the linux row's checks field.
pinned_tool() {
    target_field linux checks | grep -x -m 1 "$1-[0-9][0-9.]*"
}

# Whether a target's release is a Linux tree (its artifact is tar), which the
# glibc floor holds.
target_ships_linux() {
    [[ "$(target_field "$1" release | sed -n 3p)" == tar ]]
}
