#!/usr/bin/env bash
# Makes the release of every target whose row in targets.txt has a release
# field, or of those named with --targets NAME,NAME:
# scripts/release.sh [--targets ...] [--with-untracked-resources]. Each is
# built from a clean build tree of its own, build/release-<name>, never a dev
# build, and packed into dist/<name>-<version>/, with the name and version of
# project() in CMakeLists.txt: a .tar.gz for Linux, a .zip for Windows, the
# page as a folder and a .zip with index.html at its top, and SHA256SUMS for
# them all. The same commit gives the same bytes, from any clone: every time
# stamp is that of the project's own commit (or SOURCE_DATE_EPOCH's), file
# order, owners and modes are fixed, and only the files of resources/ that
# git tracks ship, unless --with-untracked-resources says to ship the others
# too. One line a target on standard error, then where each file is.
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
        fail "targets.txt: the $target row's release field is \"${fields[*]}\", not a name, a preset and" \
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
for i in "${!names[@]}"; do
    if [[ -z "$wanted" || ",$wanted," == *",${names[i]},"* ]]; then
        chosen+=("$i")
        mapfile -t -O "${#setup_options[@]}" setup_options < <(target_field "${targets[i]}" setup)
    fi
done
for name in ${wanted//,/ }; do
    [[ " ${names[*]} " == *" $name "* ]] || usage "there is no target named \"$name\""
done
((${#chosen[@]} > 0)) || usage "--targets names no target"

# Every time stamp in the release is the commit's: the archives' and the
# build's own, such as the link time in the .exe's header. The commit is the
# project's own, never that of a repository its tree sits inside.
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

scripts/setup.sh "${setup_options[@]}" >&2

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
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    chmod -R u+w,go-w,a+rX "$1"
}
# pack_tar DIR ARCHIVE: DIR's parent-relative tree, in name order, owned by root.
pack_tar() {
    normalise "$1"
    tar -C "$(dirname "$1")" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
        --numeric-owner -cf - "$(basename "$1")" | gzip -9n >"$2"
}
# pack_zip DIR ARCHIVE [inside]: DIR itself at the top, or only what is inside it.
pack_zip() {
    normalise "$1"
    rm -f "$2"
    if [[ "${3:-}" == inside ]]; then
        (cd "$1" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$2")
    else
        (cd "$(dirname "$1")" && find "$(basename "$1")" | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$2")
    fi
}

made=()
release=""
for i in "${chosen[@]}"; do
    name="${names[i]}" preset="${presets[i]}"
    build="build/release-$name"
    echo "release: $name: building the $preset preset in $build (log: $build.log)" >&2
    lock_build_folder "$build"
    find "$build" -mindepth 1 -maxdepth 1 ! -name .lock -exec rm -rf {} +
    log="$root/$build.log"
    stage="$build/stage"
    if ! {
        cmake --preset "$preset" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_WITH_INSTALL_RPATH=ON &&
            cmake --build "$build" &&
            cmake --install "$build" --prefix "$stage/tree"
    } >"$log" 2>&1 9>&-; then
        tail -n 20 "$log" | sed 's/^/  /' >&2
        fail "$name: the build failed; its full output is in $build.log"
    fi
    cpack_settings "$build"
    folder="$CPACK_PACKAGE_NAME-$CPACK_PACKAGE_VERSION"
    if [[ -z "$release" ]]; then
        release="dist/$folder"
        rm -rf "$release"
        mkdir -p "$release"
    fi
    tree="$stage/$CPACK_PACKAGE_FILE_NAME"
    case "${artifacts[i]}" in
    page)
        # A static host wants the page as index.html, with its files beside it.
        page="$(find "$stage/tree" -name '*.html' -print -quit)"
        [[ -n "$page" ]] || fail "$name: the install in $stage/tree has no page (.html)"
        mv "$(dirname "$page")" "$release/$CPACK_PACKAGE_FILE_NAME"
        mv "$release/$CPACK_PACKAGE_FILE_NAME/$(basename "$page")" "$release/$CPACK_PACKAGE_FILE_NAME/index.html"
        # Installed as the program it is built as, but a page is no program.
        chmod a-x "$release/$CPACK_PACKAGE_FILE_NAME/index.html"
        pack_zip "$release/$CPACK_PACKAGE_FILE_NAME" "$root/$release/$CPACK_PACKAGE_FILE_NAME.zip" inside
        made+=("$release/$CPACK_PACKAGE_FILE_NAME/" "$release/$CPACK_PACKAGE_FILE_NAME.zip")
        ;;
    zip)
        mv "$stage/tree" "$tree"
        pack_zip "$tree" "$root/$release/$CPACK_PACKAGE_FILE_NAME.zip"
        made+=("$release/$CPACK_PACKAGE_FILE_NAME.zip")
        ;;
    tar)
        mv "$stage/tree" "$tree"
        pack_tar "$tree" "$release/$CPACK_PACKAGE_FILE_NAME.tar.gz"
        made+=("$release/$CPACK_PACKAGE_FILE_NAME.tar.gz")
        ;;
    esac
done

(cd "$release" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS)
made+=("$release/SHA256SUMS")
echo "release: made in $release/:" >&2
printf '  %s\n' "${made[@]}" >&2
