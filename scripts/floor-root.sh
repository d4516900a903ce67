#!/usr/bin/env bash
# Runs a command in a Debian system of the release that has the Linux
# releases' glibc floor (the glibc field of the linux row (targets/linux/target.txt)), so that
# what it builds runs on that glibc and newer: scripts/floor-root.sh
# COMMAND [ARGUMENTS...]. The system is made once with mmdebstrap, with the
# packages the Linux targets build with, and kept in the project's cache
# (scripts/cache-dir.sh); the clone and that cache appear inside at the same
# paths, and the command runs as root in the clone's folder, with the
# environment's SOURCE_DATE_EPOCH and RAYLIB_CACHE_DIR. Needs root.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/targets.sh"

fail() {
    echo "floor-root: $*" >&2
    exit 1
}

(($# > 0)) || {
    echo "floor-root: no command given; use scripts/floor-root.sh COMMAND [ARGUMENTS...]" >&2
    exit 2
}
read -r floor release < <(target_field linux glibc | paste -s -d ' ')
[[ -n "${release:-}" ]] || fail "the linux row (targets/linux/target.txt) gives no Debian release for its glibc floor"
((EUID == 0)) || fail "the build against glibc $floor runs in a Debian $release system, which needs root" \
    "(chroot and mounts): run this as root, or on a system whose glibc is no newer than $floor"

cache="$("$here/cache-dir.sh")"
root="$cache/debian-$release"

# The packages of the Linux targets' builds: this machine's row, and the
# compilers and libraries' -dev packages of the cross builds that ship a
# Linux tree too (the rest of theirs run the program), with npm, which fetches
# raylib's source into a cache that holds none yet.
packages=(npm ca-certificates)
mapfile -t -O "${#packages[@]}" packages < <(target_field linux packages)
for target in $(target_names); do
    toolchain="$(target_field "$target" toolchain)"
    if [[ "$target" != linux && -n "$toolchain" ]] && target_ships_linux "$target"; then
        mapfile -t -O "${#packages[@]}" packages < <(target_field "$toolchain" compiler
            target_field "$target" packages | grep -E -e '-dev(:|$)')
    fi
done
native="$(dpkg --print-architecture)"
architectures="$(printf '%s\n' "$native" "${packages[@]}" | sed -n 's/^[^:]*:\(.*\)$/\1/p; 1p' | sort -u |
    paste -s -d ,)"

# The mirror and security archive this machine's apt sources name, which
# serve every release.
archive_uri() {
    apt-get indextargets --format '$(REPO_URI) $(CODENAME)' 'Created-By: Packages' |
        awk -v want="$1" '$2 ~ want { print $1; exit }'
}

# Made aside and renamed into place, so that it is whole or not there; the
# packages it was made with are noted in it, and a change makes it again.
wanted="$architectures ${packages[*]}"
mkdir -p "$cache"
exec 9>"$cache/.debian-$release.lock"
flock 9
if [[ ! -d "$root" || "$(cat "$root/.made-with" 2>/dev/null)" != "$wanted" ]]; then
    command -v mmdebstrap >/dev/null || fail "mmdebstrap is not installed (apt-get install mmdebstrap)"
    host="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    mirror="$(archive_uri "^$host\$")"
    security="$(archive_uri -security\$)"
    [[ -n "$mirror" ]] || fail "no Debian mirror for $host in this machine's apt sources"
    sources=("deb $mirror $release main" "deb $mirror $release-updates main")
    [[ -z "$security" ]] || sources+=("deb $security $release-security main")
    partial="$root.partial"
    rm -rf --one-file-system "$partial" "$root"
    log="$cache/debian-$release.log"
    echo "floor-root: making a Debian $release system for glibc $floor in $root, once (log: $log)" >&2
    mmdebstrap --variant=apt --architectures="$architectures" --include="$(
        IFS=,
        echo "${packages[*]}"
    )" "$release" "$partial" "${sources[@]}" >"$log" 2>&1 || {
        tail -n 15 "$log" | sed 's/^/  /' >&2
        fail "mmdebstrap failed; its log is $log"
    }
    echo "$wanted" >"$partial/.made-with"
    mv -T "$partial" "$root"
fi
exec 9>&-

# In mount and process namespaces of its own, so that the mounts go and
# every process it started ends with it; with this system's DNS and the
# certificates it trusts, which npm needs.
clone="$(pwd -P)"
exec unshare --mount --pid --fork --kill-child bash -c '
    root="$1" clone="$2" cache="$3"
    shift 3
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/ca-certificates.crt"
    for folder in "$clone" "$cache"; do
        mkdir -p "$root$folder"
        mount --bind "$folder" "$root$folder"
    done
    exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        ${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH} RAYLIB_CACHE_DIR="$cache" \
        ${CI:+CI=$CI} bash -c "cd \"\$0\" && exec \"\$@\"" "$clone" "$@"
' floor-root "$root" "$clone" "$cache" "$@"
