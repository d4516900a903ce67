#!/usr/bin/env bash
# Removes targets from the project: scripts/remove-target.sh NAME...
# A target is its folder, targets/NAME/ (targets/README.md). Its removal is
# that folder, its presets file in CMakePresets.json's include list, and each
# line of the pages and the editor's settings that names the folder, as a
# line about one target alone does. The rest of the project reads the
# targets from their folders. It refuses this machine's own target, linux,
# and a target whose folder another one uses, such as arm64's toolchain,
# which drm builds with; the docs check runs last.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/targets.sh

fail() {
    echo "remove-target: $*" >&2
    exit 2
}

(($# > 0)) || fail "usage: scripts/remove-target.sh NAME... (targets: $(target_names | tr '\n' ' ' | sed 's/ $//'))"
for name in "$@"; do
    [[ -f "targets/$name/target.txt" ]] || fail "there is no target $name: no targets/$name/target.txt"
    [[ "$name" != linux ]] || fail "linux is this machine's own build, which every other target's suite and setup use"
done
# A target that stays may not use what goes.
for name in "$@"; do
    for kept in $(target_names); do
        [[ " $* " != *" $kept "* ]] || continue
        if [[ "$(target_field "$kept" toolchain)" == "$name" ]] || grep -rqF "targets/$name/" "targets/$kept"; then
            fail "$kept builds with what targets/$name/ holds: remove it too, or keep $name"
        fi
    done
done

# The lines elsewhere that name a target's folder are about it alone.
mapfile -t mentioning < <(grep -lE "targets/($(IFS='|'; echo "$*"))/" README.md docs/*.md .vscode/*.json 2>/dev/null || true)
for name in "$@"; do
    rm -rf "targets/$name"
    for file in "${mentioning[@]}"; do
        sed -i "\\|targets/$name/|d" "$file"
    done
    echo "remove-target: removed $name" >&2
done

# The presets files of the targets left, in their order.
include="$(for name in $(target_names); do echo "    \"targets/$name/presets.json\""; done | sed '$!s/$/,/')"
awk -v include="$include" '
    /^  "include": \[/ { print; print include; skipping = 1; next }
    skipping && /^  \]/ { skipping = 0 }
    !skipping' CMakePresets.json >CMakePresets.json.new
mv CMakePresets.json.new CMakePresets.json
cmake --list-presets=all >/dev/null
scripts/docs-check.sh
