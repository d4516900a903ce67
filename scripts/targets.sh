# shellcheck shell=bash
# Sourced by the scripts that read targets.txt, the table of the targets.
targets_file="$(dirname "${BASH_SOURCE[0]}")/../targets.txt"

# The targets' names, in the table's order.
target_names() {
    awk '/^[a-z]/ && !seen[$1]++ { print $1 }' "$targets_file"
}

# The values of a target's field, one a line; none when it has no such field.
target_field() {
    awk -v target="$1" -v field="$2" '$1 == target && $2 == field { for (i = 3; i <= NF; i++) print $i }' \
        "$targets_file"
}

# The target whose row has the value in the field, such as the one with a
# preset among its presets; none when no row has it.
target_with() {
    awk -v field="$1" -v value="$2" '$2 == field { for (i = 3; i <= NF; i++) if ($i == value) { print $1; exit } }' \
        "$targets_file"
}

# The pinned program of a check tool, such as clang-format-19 for clang-format:
# the package of that name in the linux row's checks field.
pinned_tool() {
    target_field linux checks | grep -x -m 1 "$1-[0-9][0-9.]*"
}
