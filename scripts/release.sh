#!/usr/bin/env bash
# Makes the release of every target whose row (targets/NAME/target.txt) has a release
# field, or of those named with --targets NAME,NAME:
# scripts/release.sh [--targets ...] [--with-untracked-resources]. Each is
# built from a clean build tree of its own, build/release-<name>, never a dev
# build, and packed into dist/<name>-<version>/, with the name and version of
# project() in CMakeLists.txt: a .tar.gz for Linux, a .zip for Windows, the
# page as a folder and a .zip with index.html at its top, and SHA256SUMS for
# them all. The folder is made aside and takes the last release's place only
# once it is whole. The same commit gives the same bytes, from any clone:
# every time stamp is that of the project's own commit (or
# SOURCE_DATE_EPOCH's), file order, owners and modes are fixed, and only the
# files of resources/ that git tracks ship, unless --with-untracked-resources
# says to ship the others too. The Linux releases run on the glibc floor
# that the linux row (targets/linux/target.txt) gives, and newer: on a system whose own glibc is newer,
# they are built in a Debian system that has the floor's
# (scripts/floor-root.sh), and a file that needs a newer glibc stops the
# release, naming it. One line a target on standard error, then where each
# file is.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/build-lock.sh
source scripts/targets.sh

fail() {
    echo "release: $*" >&2
    exit 1
}

# The targets a release makes, in the table's order: each row's release
# field gives its name here, its configure preset and its artifact (tar: a
# .tar.gz of the tree; zip: a .zip of it; page: the page's folder and a .zip
# of what is inside it).
targets=() names=() presets=() artifacts=()
for target in $(target_names); do
    mapfile -t fields < <(target_field "$target" release)
    ((${#fields[@]} > 0)) || continue
    [[ ${#fields[@]} == 3 && " tar zip page " == *" ${fields[2]} "* ]] ||
        fail "targets/$target/target.txt: the $target row's release field is \"${fields[*]}\", not a name, a preset and" \
            "tar, zip or page"
    targets+=("$target") names+=("${fields[0]}") presets+=("${fields[1]}") artifacts+=("${fields[2]}")
done

usage() {
    echo "release: $1; use scripts/release.sh [--targets NAME[,NAME...]] [--with-untracked-resources]" \
        "with names from: ${names[*]}" >&2
    exit 2
}

wanted=""
untracked_resources=false
while (($# > 0)); do
    case "$1" in
    --targets)
        (($# >= 2)) || usage "--targets needs a list"
        wanted="$2"
        shift 2
        ;;
    --targets=*)
        wanted="${1#*=}"
        shift
        ;;
    --with-untracked-resources)
        untracked_resources=true
        shift
        ;;
    *) usage "unknown argument \"$1\"" ;;
    esac
done

chosen=()
setup_options=(zip)
chosen_linux=false
for i in "${!names[@]}"; do
    if [[ -z "$wanted" || ",$wanted," == *",${names[i]},"* ]]; then
        chosen+=("$i")
        mapfile -t -O "${#setup_options[@]}" setup_options < <(target_field "${targets[i]}" setup)
        ! target_ships_linux "${targets[i]}" || chosen_linux=true
    fi
done
for name in ${wanted//,/ }; do
    [[ " ${names[*]} " == *" $name "* ]] || usage "there is no target named \"$name\""
done
((${#chosen[@]} > 0)) || usage "--targets names no target"

# Where this system's glibc is newer than the floor, the Linux targets
# build in the floor's Debian system, which needs root.
read -r floor floor_release < <(target_field linux glibc | paste -s -d ' ')
glibc="$(getconf GNU_LIBC_VERSION 2>/dev/null | awk '{ print $2 }')"
linux_build=()
if $chosen_linux && [[ -z "$glibc" || "$(printf '%s\n' "$floor" "$glibc" | sort -V | tail -n 1)" != "$floor" ]]; then
    ((EUID == 0)) || fail "this system's glibc${glibc:+ $glibc} is newer than $floor, the oldest the Linux releases" \
        "run on (targets/linux/target.txt), so they are built in a Debian $floor_release system, which needs root: run this as" \
        "root, or leave them out with --targets"
    linux_build=(scripts/floor-root.sh)
    setup_options+=(mmdebstrap)
fi

# Every time stamp in the release is the commit's: the archives' and the
# build's own, such as the link time in the .exe's header. The commit is the
# project's own, never that of a repository its tree sits inside.
# Without git, a clone would pass for a tree that is none.
if ! command -v git >/dev/null && [[ ! -v SOURCE_DATE_EPOCH ]]; then
    fail "git is not installed, which gives the release the commit's time stamps; install it" \
        "(apt-get install git), or set SOURCE_DATE_EPOCH"
fi
toplevel="$(git rev-parse --show-toplevel 2>/dev/null || true)"
own_clone=false
[[ "$toplevel" != "$(pwd -P)" ]] || own_clone=true
if [[ -v SOURCE_DATE_EPOCH ]]; then
    # The .exe's header holds its time stamp in 32 bits, which the linker
    # wraps round without a word; zip's dates reach further, to 2107.
    if ! [[ "$SOURCE_DATE_EPOCH" =~ ^(0|[1-9][0-9]{0,9})$ ]] || ((SOURCE_DATE_EPOCH >= 2 ** 32)); then
        fail "SOURCE_DATE_EPOCH is \"$SOURCE_DATE_EPOCH\", not a whole number of seconds since 1970 from 0 to" \
            "$((2 ** 32 - 1)), without leading zeros"
    fi
elif $own_clone; then
    SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null)" ||
        fail "the clone has no commit yet, so the release has no time stamp; commit, or set SOURCE_DATE_EPOCH"
else
    fail "$PWD is not a git clone of its own${toplevel:+ (it is inside the one at $toplevel)}, so it has no" \
        "commit to take the release's time stamps from; set SOURCE_DATE_EPOCH"
fi
export SOURCE_DATE_EPOCH

# The build ships whatever resources/ holds; a file that git does not track,
# or ignores (a .env.local, say), is in no commit and may be no asset at all.
if [[ -d resources ]] && ! $untracked_resources; then
    if $own_clone; then
        untracked="$(git -c core.quotePath=false ls-files --others -- resources)"
    else
        untracked="$(find resources ! -type d | LC_ALL=C sort)"
    fi
    if [[ -n "$untracked" ]]; then
        echo "release: resources/ holds files that git does not track, which would ship in the release:" >&2
        sed 's/^/  /' <<<"$untracked" >&2
        fail "add them to git, take them out of resources/, or ship them anyway with --with-untracked-resources"
    fi
fi
if $own_clone && [[ -n "$(git status --porcelain 2>/dev/null)" ]]; then
    echo "release: note: the clone has uncommitted changes or untracked files (git status lists them), which may" \
        "be in the release but are not in its commit" >&2
fi

# dist/ holds the releases. A run makes its own in dist/.partial-PID, which it
# holds a lock on (descriptor 8) for as long as it runs, and renames it into
# place once it is whole, setting the last release aside until then as
# dist/.NAME.replaced-PID. dist/'s own lock (descriptor 7) is held while a run
# makes its folder, swaps it in, or clears what a killed run left, so that
# each sees the others' folders either in use or whole.
lock_dist() {
    exec 7<dist
    flock 7
}
# A partial folder whose run has ended goes; a release set aside by a swap
# that was cut short goes back, unless another took its place.
clear_leftovers() {
    local folder release
    for folder in dist/.partial-*; do
        if [[ -d "$folder" ]] && (exec 6<"$folder" && flock -n 6); then
            rm -rf "$folder"
        fi
    done
    for folder in dist/.*.replaced-*; do
        [[ -d "$folder" ]] || continue
        release="$(basename "${folder%.replaced-*}")"
        release="dist/${release#.}"
        if [[ -e "$release" ]]; then
            rm -rf "$folder"
        else
            mv -T "$folder" "$release"
        fi
    done
}
mkdir -p dist || fail "cannot make the folder dist/ for the release"
lock_dist
clear_leftovers
partial="dist/.partial-$$"
mkdir "$partial" || fail "cannot make $partial for the release"
trap 'rm -rf "$partial"' EXIT
exec 8<"$partial"
flock 8
exec 7<&-

scripts/setup.sh "${setup_options[@]}" >&2 8<&-

root="$PWD"

# Sets the shell's variables of the same names from a build's CPack settings.
cpack_settings() {
    local config="$1/CPackConfig.cmake" variable
    for variable in CPACK_PACKAGE_NAME CPACK_PACKAGE_VERSION CPACK_PACKAGE_FILE_NAME; do
        printf -v "$variable" '%s' "$(sed -n "s/^set($variable \"\(.*\)\")$/\1/p" "$config")"
        [[ -n "${!variable}" ]] || fail "$config sets no $variable"
    done
}

# Fixes what a file system adds of its own: time stamps and modes.
normalise() {
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + &&
        chmod -R u+w,go-w,a+rX "$1"
}
# pack_tar DIR ARCHIVE: DIR's parent-relative tree, in name order, owned by root.
pack_tar() {
    normalise "$1" &&
        tar -C "$(dirname "$1")" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
            --numeric-owner -cf - "$(basename "$1")" | gzip -9n >"$2"
}
# pack_zip DIR ARCHIVE [inside]: DIR itself at the top, or only what is inside it.
pack_zip() {
    normalise "$1" && rm -f "$2" &&
        if [[ "${3:-}" == inside ]]; then
            (cd "$1" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$2")
        else
            (cd "$(dirname "$1")" && find "$(basename "$1")" | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$2")
        fi
}
# A write into the release that failed, as onto a full disk, ends it: the
# partial folder goes with the exit, and the last release stays.
unwritten() {
    local kept=""
    [[ ! -e "dist/$folder" ]] || kept=", and dist/$folder/ is as it was"
    fail "could not write $1 into dist/ (the error is above: is the disk full?); the release is not made$kept"
}

made=()
folder=""
for i in "${chosen[@]}"; do
    name="${names[i]}" preset="${presets[i]}"
    build="build/release-$name"
    echo "release: $name: building the $preset preset in $build (log: $build.log)" >&2
    lock_build_folder "$build"
    find "$build" -mindepth 1 -maxdepth 1 ! -name .lock -exec rm -rf {} +
    log="$root/$build.log"
    stage="$build/stage"
    linux=false
    ! target_ships_linux "${targets[i]}" || linux=true
    in=()
    ! $linux || in=("${linux_build[@]}")
    if ! {
        "${in[@]}" cmake --preset "$preset" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_WITH_INSTALL_RPATH=ON &&
            "${in[@]}" cmake --build "$build" &&
            "${in[@]}" cmake --install "$build" --prefix "$stage/tree"
    } >"$log" 2>&1 9>&- 8<&-; then
        tail -n 20 "$log" | sed 's/^/  /' >&2
        fail "$name: the build failed; its full output is in $build.log"
    fi
    if $linux && ! scripts/glibc-check.sh "$stage/tree"; then
        fail "$name: the release would not run on glibc $floor, the players' oldest (targets/linux/target.txt)"
    fi
    cpack_settings "$build"
    folder="${folder:-$CPACK_PACKAGE_NAME-$CPACK_PACKAGE_VERSION}"
    file="$CPACK_PACKAGE_FILE_NAME"
    tree="$stage/$file"
    case "${artifacts[i]}" in
    page)
        # A static host wants the page as index.html, with its files beside it.
        page="$(find "$stage/tree" -name '*.html' -print -quit)"
        [[ -n "$page" ]] || fail "$name: the install in $stage/tree has no page (.html)"
        mv "$(dirname "$page")" "$partial/$file" || unwritten "$file/"
        mv "$partial/$file/$(basename "$page")" "$partial/$file/index.html"
        # Installed as the program it is built as, but a page is no program.
        chmod a-x "$partial/$file/index.html"
        pack_zip "$partial/$file" "$root/$partial/$file.zip" inside || unwritten "$file.zip"
        made+=("$file/" "$file.zip")
        ;;
    zip)
        mv "$stage/tree" "$tree"
        pack_zip "$tree" "$root/$partial/$file.zip" || unwritten "$file.zip"
        made+=("$file.zip")
        ;;
    tar)
        mv "$stage/tree" "$tree"
        pack_tar "$tree" "$partial/$file.tar.gz" || unwritten "$file.tar.gz"
        made+=("$file.tar.gz")
        ;;
    esac
done

(cd "$partial" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort |
    xargs -d '\n' sha256sum >SHA256SUMS) || unwritten SHA256SUMS
made+=(SHA256SUMS)

# The new release takes the last one's place whole: a run killed between
# the two renames leaves the last one set aside, which the next run puts back.
release="dist/$folder"
lock_dist
replaced=""
if [[ -e "$release" ]]; then
    replaced="dist/.$folder.replaced-$$"
    mv -T "$release" "$replaced" || fail "cannot set the last release, $release/, aside to replace it"
fi
if ! mv -T "$partial" "$release"; then
    [[ -z "$replaced" ]] || mv -T "$replaced" "$release"
    fail "cannot rename $partial to $release"
fi
rm -rf "$replaced"
exec 7<&-
echo "release: made in $release/:" >&2
printf '  %s\n' "${made[@]/#/$release/}" >&2
