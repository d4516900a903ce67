#!/usr/bin/env bash
# The legs that prove the starter itself rather than the game grown from it:
# what a game keeps standing on its own, the quick start on fresh Debian
# systems, the cross targets' own setup there, the suite with Clang, and
# raylib 6.0 in each form a user may bring it. The fresh systems run beside
# the legs on this machine, which they share nothing with but the CPU; each
# job's output follows at the end, and a failed run names its whole log.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
sources="$(realpath -m ../shared/third-party)"

say() { echo "ci: $*" >&2; }

cross="scripts/test.sh windows && scripts/test.sh web"
# raylib 6.0 on the web needs an Emscripten whose GLFW has what it calls, as Debian 13's has.
cross_13=(--command "$cross")
if [[ -f "$sources/SHA256SUMS" ]]; then
    cross_13=(--share "$sources" --command "$cross && cd $sources && sha256sum --check --ignore-missing SHA256SUMS &&
        mkdir -p /tmp/raylib-6.0 && tar -xzf raylib_6.0+ds.orig.tar.gz -C /tmp/raylib-6.0 && cd - >/dev/null &&
        scripts/test.sh web --raylib /tmp/raylib-6.0/raylib-6.0+ds")
fi
logs="$(mktemp -d -t ci-fresh-debian.XXXXXX)"
jobs=()
# Each job in a process group of its own, so that an early end here ends it too.
set -m
proof/fresh-debian.sh >"$logs/quick-start.log" 2>&1 &
jobs+=("quick-start:$!")
{
    # The cross targets' own setup on Debian 12, the oldest system the starter supports, and on 13.
    proof/fresh-debian.sh --as root --command "$cross" 12 &&
        proof/fresh-debian.sh --as root "${cross_13[@]}" 13
} >"$logs/cross.log" 2>&1 &
jobs+=("cross:$!")
# The arm64 setup the docs give, on a fresh Debian 12: the suite under qemu and the archive.
proof/fresh-debian.sh --as root --command "dpkg --add-architecture arm64 && apt-get update -qq && scripts/test.sh arm64 && cmake --build --preset arm64 --target package" 12 \
    >"$logs/arm64.log" 2>&1 &
jobs+=("arm64:$!")
set +m
end_jobs() {
    local job
    for job in "${jobs[@]}"; do
        kill -TERM -- "-${job#*:}" 2>/dev/null || true
    done
}
trap end_jobs EXIT

proof/kept-project.sh
# A raylib for OpenGL 2.1 passes the whole suite on a display that offers 2.1, in a build directory of its own.
MESA_GL_VERSION_OVERRIDE=2.1 RAYLIB_STARTER_BUILD_SUFFIX=-gl21 scripts/test.sh ci -DRAYLIB_OPENGL_VERSION=2.1
# The ci suite with Clang, in a build directory of its own.
scripts/setup.sh clang
CC=clang CXX=clang++ RAYLIB_STARTER_BUILD_SUFFIX=-clang scripts/test.sh ci
proof/raylib-matrix.sh "$sources"

failed=0
for job in "${jobs[@]}"; do
    status=0
    wait "${job#*:}" || status=$?
    say "the fresh systems' ${job%%:*} job ended with status $status; its output:"
    cat "$logs/${job%%:*}.log" >&2
    ((status == 0)) || failed=1
done
trap - EXIT
rm -rf "$logs"
exit "$failed"
