#!/usr/bin/env bash
# Holds every ELF file under the folders named to the Linux releases' glibc
# floor (the glibc field of the linux row (targets/linux/target.txt)): scripts/glibc-check.sh
# FOLDER... Each file's newest GLIBC_ symbol version must be no newer, or
# the file would not load on the players' oldest systems. A file past it is
# named, with its newest version and the symbols that need it, and the
# status is 1.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/targets.sh"

(($# > 0)) || {
    echo "glibc-check: no folder given; use scripts/glibc-check.sh FOLDER..." >&2
    exit 2
}
for folder in "$@"; do
    [[ -d "$folder" ]] || {
        echo "glibc-check: $folder is no folder" >&2
        exit 2
    }
done
command -v readelf >/dev/null || {
    echo "glibc-check: readelf is not installed (it comes with binutils)" >&2
    exit 1
}
floor="$(target_field linux glibc | head -n 1)"
[[ "$floor" =~ ^[0-9]+(\.[0-9]+)+$ ]] || {
    echo "glibc-check: the linux row (targets/linux/target.txt) gives no glibc floor (\"$floor\")" >&2
    exit 1
}

failed=0
while IFS= read -r -d '' file; do
    [[ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')" == 7f454c46 ]] || continue
    # Lines of the form "VERSION SYMBOL", from readelf's SYMBOL@GLIBC_VERSION.
    needed="$(readelf --dyn-syms --wide "$file" |
        sed -n 's/.* \([^ @]*\)@GLIBC_\([0-9][0-9.]*\)\( .*\)\{0,1\}$/\2 \1/p' | sort -V -u)" ||
        {
            echo "glibc-check: readelf cannot read $file" >&2
            failed=1
            continue
        }
    [[ -n "$needed" ]] || continue
    newest="$(tail -n 1 <<<"$needed" | cut -d ' ' -f 1)"
    if [[ "$(printf '%s\n' "$floor" "$newest" | sort -V | tail -n 1)" != "$floor" ]]; then
        symbols="$(awk -v version="$newest" '$1 == version { print $2 }' <<<"$needed" | paste -s -d ' ')"
        echo "glibc-check: $file needs GLIBC_$newest ($symbols), newer than the floor, glibc $floor" >&2
        failed=1
    fi
done < <(find "$@" -type f -print0)
exit "$failed"
