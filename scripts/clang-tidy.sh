#!/usr/bin/env bash
# Runs clang-tidy, with the checks in .clang-tidy, on the project's sources
# that each build named compiles (default: ci), for that build's target: each
# target reads its own branches of the code. clang-tidy learns a target and
# its system headers by asking the build's compiler, as clangd's
# --query-driver does, since it cannot tell them from a cross compiler's
# name. Each build is brought up to date first.
#
# Usage: scripts/clang-tidy.sh [PRESET...]
# Environment: CLANG_TIDY, the clang-tidy to use instead of the pinned one
# (the checks field of the linux row (targets/linux/target.txt)).
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/compile-database.sh
source scripts/targets.sh

presets=("${@:-ci}")
# clang-tidy 14 cannot read every cross compiler's GCC 12 headers.
pinned="$(pinned_tool clang-tidy)"
clang_tidy="${CLANG_TIDY:-$pinned}"
require_gnu_parallel clang-tidy --checks
if ! command -v "$clang_tidy" >/dev/null; then
    echo "clang-tidy: no $clang_tidy; install it with: apt-get install --no-install-recommends $pinned" \
        "(or run scripts/setup.sh --checks)" >&2
    exit 1
fi

# The target and system header folders a compiler gives, as clang-tidy's
# arguments. The compiler's own builtin headers are left to clang's.
compiler_arguments() {
    local compiler="$1" builtin folder
    builtin="$("$compiler" -print-file-name=include 2>/dev/null || true)"
    builtin="${builtin:+$(realpath -m "$builtin")}"
    echo "--extra-arg-before=--target=$("$compiler" -dumpmachine)"
    echo "--extra-arg=-nostdlibinc"
    "$compiler" -E -v -x c++ /dev/null -o /dev/null 2>&1 |
        sed -n '/^#include <\.\.\.> search starts here:$/,/^End of search list\.$/s/^ //p' |
        while IFS= read -r folder; do
            if [[ "$(realpath -m "$folder")" != "$builtin" ]]; then
                echo "--extra-arg=-isystem$folder"
            fi
        done
}

failures=0
for preset in "${presets[@]}"; do
    # raylib's headers come with the build, not with its configure.
    scripts/build.sh "$preset"
    database="build/$preset/compile_commands.json"
    # Libraries in third_party/ keep their authors' ways.
    mapfile -t units < <(database_units "$database" | grep -v '^third_party/')
    # Not read from a process substitution, whose failure would pass unseen.
    listed="$(compiler_arguments "$(database_compiler "$database")")"
    mapfile -t arguments <<<"$listed"
    echo "clang-tidy: $preset: ${units[*]}" >&2
    # A file a job, on every core; each one's findings are printed whole, in order.
    if ! parallel --will-cite --quote --keep-order --group \
        "$clang_tidy" -p "build/$preset" --quiet "${arguments[@]}" '{}' ::: "${units[@]}" \
        2> >(grep -v ' warnings generated\.$' >&2); then
        echo "clang-tidy: $preset: the findings above" >&2
        failures=$((failures + 1))
    fi
done
if ((failures > 0)); then
    echo "clang-tidy: findings in $failures of ${presets[*]}" >&2
    exit 1
fi
