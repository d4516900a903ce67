#!/usr/bin/env bash
# Installs the Debian packages that building and running the program needs,
# and those of the named extras:
#   --tests   the test suite
#   --checks  the test suite and the tools of scripts/check.sh
#   --TARGET  a target's build and what runs it here, with TARGET's setup
#             option in its row, targets/TARGET/target.txt (such as --arm64);
#             one whose packages are of another architecture, such as arm64,
#             needs it added to apt, which setup names but never adds
#   --editor  a clangd that works with every build (Debian 12's default clangd 14 crashes)
#   --watch   the file watcher of scripts/run.sh --watch
#   --debuggers gdb, for scripts/gdb.sh, and valgrind, for scripts/valgrind.sh,
#             with python3-xlib, with which it closes a window left open on
#             a private Xvfb
# and of any other Debian packages named.
# Installs only what is missing; a user who is not root is told the command
# to run instead, and nothing is installed.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/targets.sh"

mapfile -t packages < <(target_field linux packages)
mapfile -t x_server < <(target_field linux display)
watcher=(inotify-tools)
# What closes a window left open on a private X server (scripts/close-windows.py).
window_closer=(python3-xlib)
mapfile -t tests < <(target_field linux tests)
mapfile -t checks < <(target_field linux checks)
tests+=("${x_server[@]}" "${watcher[@]}" "${window_closer[@]}")
# The options, as a mistyped one is told them.
options() {
    local name options=(--tests --checks)
    for name in $(target_names); do
        mapfile -t -O "${#options[@]}" options < <(target_field "$name" setup)
    done
    echo "${options[*]} --editor --watch --debuggers"
}
targets=()
for extra in "$@"; do
    case "$extra" in
    --tests) packages+=("${tests[@]}") ;;
    --checks) packages+=("${tests[@]}" "${checks[@]}") ;;
    --editor) packages+=(clangd-19 parallel) ;;
    --watch) packages+=("${watcher[@]}") ;;
    --debuggers) packages+=(gdb valgrind "${window_closer[@]}") ;;
    -*)
        target="$(target_with setup "$extra")"
        if [[ -z "$target" ]]; then
            echo "setup: unknown option $extra (use $(options), or name packages)" >&2
            exit 2
        fi
        targets+=("$target")
        # A cross build's compiler comes with its toolchain's row.
        toolchain="$(target_field "$target" toolchain)"
        mapfile -t -O "${#packages[@]}" packages < <(target_field "${toolchain:-$target}" compiler
            target_field "$target" packages)
        ;;
    *) packages+=("$extra") ;;
    esac
done
# Without a display the program runs under a private X server.
if [[ -z "${DISPLAY:-}" ]]; then
    packages+=("${x_server[@]}")
fi
# npm fetches raylib's source; any npm will do, not only Debian's.
if ! command -v npm >/dev/null; then
    packages+=(npm)
fi

# Adding an architecture changes what apt fetches and may install from then
# on, for the whole system: that is the user's own decision.
if ((${#targets[@]} > 0)); then
    foreign="$(dpkg --print-foreign-architectures 2>/dev/null || true)"
fi
for target in "${targets[@]}"; do
    for architecture in $(target_field "$target" packages | sed -n 's/^[^:]*://p' | sort -u); do
        if grep -qx "$architecture" <<<"$foreign"; then
            continue
        fi
        how="run" sudo=""
        if ((EUID != 0)); then
            if command -v sudo >/dev/null; then
                sudo="sudo "
            else
                how="as root, run"
            fi
        fi
        echo "setup: the $target build needs Debian's $architecture libraries, which apt installs only once the" \
            "$architecture" >&2
        echo "  architecture is added. That changes this system: apt then also reads $architecture package lists on" >&2
        echo "  every update and can install $architecture packages. To add it, $how this, then run setup again:" >&2
        echo "  ${sudo}dpkg --add-architecture $architecture && ${sudo}apt-get update" >&2
        exit 1
    done
done

# One query for all: a package dpkg has never heard of is simply not listed.
# Packages of another architecture than this machine's keep its name.
native="$(dpkg --print-architecture 2>/dev/null || true)"
mapfile -t wanted < <(printf '%s\n' "${packages[@]}" | sort -u)
mapfile -t installed < <(dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture}\n' "${wanted[@]}" 2>/dev/null |
    sed -n -e "s/^installed \([^:]*\):\($native\|all\)\$/\1/p" -e 's/^installed //p' | sort -u)
mapfile -t missing < <(comm -23 <(printf '%s\n' "${wanted[@]}") <(printf '%s\n' "${installed[@]}"))
# A name that a renamed package took over, such as libasound2 on Debian 13,
# where libasound2t64 provides it, is a virtual package that no package of
# that name installs: it is there when an installed package of its
# architecture provides it, as apt itself would take it.
if ((${#missing[@]} > 0)); then
    mapfile -t provided < <(dpkg-query -W -f='${db:Status-Status} ${Architecture} ${Provides}\n' 2>/dev/null |
        awk -v native="$native" '$1 == "installed" && NF > 2 {
            suffix = ($2 == native || $2 == "all") ? "" : ":" $2
            sub(/^[^ ]+ [^ ]+ /, "")
            count = split($0, names, /, */)
            for (i = 1; i <= count; i++) {
                sub(/ .*/, "", names[i])
                print names[i] suffix
            }
        }' | sort -u)
    mapfile -t missing < <(comm -23 <(printf '%s\n' "${missing[@]}") <(printf '%s\n' "${provided[@]}"))
fi
if ((${#missing[@]} == 0)); then
    exit 0
fi

# An install from lists that are missing or a week old may ask for files the
# mirror no longer has. apt touches partial/ on every update, while the lists
# themselves may keep the mirror's dates.
lists_are_stale() {
    local lists
    eval "$(apt-config shell lists Dir::State::Lists/d)"
    lists="${lists:-/var/lib/apt/lists/}"
    [[ -z "$(find "$lists" -maxdepth 1 -name '*_Packages*' -print -quit 2>/dev/null)" ]] ||
        [[ -z "$(find "$lists" "$lists/partial" -maxdepth 1 -mtime -7 -print -quit 2>/dev/null)" ]]
}

if ((EUID != 0)); then
    command=(apt-get install --no-install-recommends "${missing[@]}")
    if command -v sudo >/dev/null; then
        how="install them with:"
        command=(sudo "${command[@]}")
        update="sudo apt-get update && "
    else
        how="as root, install them with:"
        update="apt-get update && "
    fi
    lists_are_stale || update=""
    echo "setup: these Debian packages are missing; $how" >&2
    echo "  $update${command[*]}" >&2
    exit 1
fi

# apt's output goes to a log. A terminal also sees one line that apt's
# status keeps up to date; CI and logs never do.
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mkdir -p build
log=build/setup.log
live=false
if [[ -t 2 && -z "${CI:-}" ]]; then
    live=true
fi
status() {
    if $live; then
        printf '\r\033[K%s' "$*" >&2
    fi
}
say() {
    status ""
    echo "setup: $*" >&2
}
follow_apt_status() {
    local kind percent
    while IFS=: read -r kind _ percent _; do
        case "$kind" in
        dlstatus) status "setup: downloading ${percent%%.*}%" ;;
        pmstatus) status "setup: installing ${percent%%.*}%" ;;
        esac
    done
}
failed() {
    if tail -n 3 "$log" | grep -q "^E: .*lock"; then
        say "$1 failed: another program still held apt's lock after $lock_timeout s; run setup again once it is done" \
            "(SETUP_APT_LOCK_TIMEOUT=SECONDS waits longer); the end of $log:"
    else
        say "$1 failed; the end of $log:"
    fi
    tail -n 15 "$log" | sed 's/^/  /' >&2
    exit 1
}

# Another apt run, such as a desktop's background updates, may hold apt's
# lock; setup waits this long for it to be let go.
lock_timeout="${SETUP_APT_LOCK_TIMEOUT:-600}"
# Puts apt's output into the log, and says once what holds a lock apt waits for.
log_apt() {
    local line said=false
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        if ! $said && [[ "$line" =~ Could\ not\ get\ lock\ ([^ ]+)\.\ It\ is\ held\ by\ (process\ [0-9]+[^.]*) ]]; then
            say "waiting up to $lock_timeout s for apt's lock ${BASH_REMATCH[1]}, held by ${BASH_REMATCH[2]}"
            said=true
        fi
    done
}
# apt-get install waits for the lock itself; apt-get update does not, so it is tried again until the bound.
update_lists() {
    local deadline=$((SECONDS + lock_timeout)) out
    until out="$(apt-get update -o "DPkg::Lock::Timeout=$lock_timeout" 2>&1)"; do
        printf '%s\n' "$out"
        if [[ "$out" != *"Could not get lock"* ]] || ((SECONDS >= deadline)); then
            return 1
        fi
        sleep 2
    done
    printf '%s\n' "$out"
}

export DEBIAN_FRONTEND=noninteractive
# apt may take Ctrl-C as a clean end of its own; setup stops all the same.
trap 'say "interrupted; nothing more is installed"; exit 130' INT TERM
started=$SECONDS
status "setup: reading the package lists"
: >"$log"
update_lists | log_apt || failed "apt-get update"
install=(apt-get install -y --no-install-recommends -o "DPkg::Lock::Timeout=$lock_timeout" "${missing[@]}")
# The estimate, from what is left to do: the archives still to download
# (those in apt's cache are not), and the packages to unpack and set up,
# by count and by size. Its figures were taken on Debian 12 and 13.
# A package apt cannot install, such as a mistyped name, fails here, and says so.
simulated="$("${install[@]}" --simulate 2>>"$log")" || failed "apt-get install"
mapfile -t to_install < <(sed -n 's/^Inst \([^ ]*\)\( \[[^]]*\]\)\{0,1\} (\([^ ]*\) .*/\1=\3/p' <<<"$simulated")
count=${#to_install[@]}
download=$("${install[@]}" --print-uris -qq 2>>"$log" | awk '{ bytes += $3 } END { print bytes + 0 }') ||
    failed "apt-get install"
unpacked=0
if ((count > 0)); then
    unpacked=$(apt-cache show --no-all-versions "${to_install[@]}" 2>>"$log" | awk '/^Installed-Size:/ { kb += $2 } END { print kb + 0 }')
fi
estimate=$(awk -v so_far=$((SECONDS - started)) -v count="$count" -v bytes="$download" -v kb="$unpacked" \
    'BEGIN { printf "%d", so_far + 2 + count * 0.05 + bytes / 20e6 + kb / 40960 + 0.5 }')
say "installing $count Debian packages, about $estimate s; log: $log"
if $live; then
    # A pipe, not a process substitution, so that the last status is shown before the next line.
    { { "${install[@]}" -o APT::Status-Fd=3 3>&4 2>&1 | log_apt; } 4>&1 || failed "apt-get install"; } |
        follow_apt_status
else
    "${install[@]}" 2>&1 | log_apt || failed "apt-get install"
fi
say "installed $count packages in $((SECONDS - started)) s"
