#!/usr/bin/env bash
# Proves the quick start on fresh Debian systems. For each release, a
# minimal system made once with debootstrap is copied afresh for every run,
# the commit under test is cloned into the copy, and the quick start's two
# commands (proof/quick-start) run there as written: as root, and as an ordinary user,
# for whom root installs what the user is told to install. Runs go side by
# side; each system's result is printed at the end. Needs root.
#
#   proof/fresh-debian.sh [--as root|user] [--sudo] [--commit REV] [--command CMD | --then CMD] [--share DIR]... [--share-writable DIR]... [--logs DIR] [--jobs N] [RELEASE...]
#
#   RELEASE     bookworm (12) or trixie (13); default: both
#   --as        only as root, or only as the ordinary user; default: both
#   --sudo      the ordinary user may use sudo (Debian's, with no password),
#               as a user who runs what setup tells them does
#   --commit    the commit to clone; default: this clone's HEAD
#   --command   run CMD in the clone instead of the README's commands, as root
#               unless --as says otherwise,
#               and report its wall time and the lines it wrote besides the
#               program's own (its line and raylib's log)
#   --then      after the quick start's commands as root, run CMD in the same
#               system, reported as --command's is
#   --share     bring the host's directory DIR into each system, read-only, at
#               the same path, such as archives a command needs
#   --share-writable  the same, writable: a folder where a command leaves
#               files for a later system, such as a release to run elsewhere
#   --logs      keep each run's whole log in DIR; a failed run's whole log is
#               kept in any case, under FRESH_DEBIAN_CACHE/logs unless DIR is given
#   --jobs      at most N runs at once; default: one for every four cores this
#               process may use, so that on a small machine the suites' bounds
#               on a single run of the program still leave it room
#
# Base systems and the packages downloaded into them are kept in
# FRESH_DEBIAN_CACHE (default /var/cache/raylib-starter-ci), and for the
# builds of root's --command and --then the compiler cache of each release
# too (not the quick start's before --then, whose first build is a newcomer's,
# nor a user's, whose cache is in their own home). The mirror is the
# one this machine's own apt sources name.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${FRESH_DEBIAN_CACHE:-/var/cache/raylib-starter-ci}"
user=starter
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
program_line="Edit source/app to start your project."

say() { echo "fresh-debian: $*" >&2; }
die() {
    say "$*"
    exit 1
}

# Runs a command in the system at root, as root or as the user, with the
# environment a fresh login there has and no display.
in_system() {
    local root="$1" who="$2" command="$3" name=root home=/root
    local as=()
    if [[ "$who" == user ]]; then
        name="$user"
        home="/home/$user"
        as=(runuser -u "$user" --)
    fi
    chroot "$root" "${as[@]}" env -i -C "$home/raylib-starter" \
        PATH="$path" HOME="$home" USER="$name" LOGNAME="$name" TERM="${TERM:-dumb}" bash -c "$command"
}

# Root's answer to the user's "apt-get install ..." line: the same
# install, after the package lists a fresh system lacks. Only package names
# and options are taken from the line, never anything a shell would run.
install_as_told() {
    local root="$1" told="$2" words
    read -r -a words <<<"${told#*apt-get install}"
    local word
    for word in "${words[@]}"; do
        [[ "$word" =~ ^(-[-a-z]+|[a-z0-9][a-z0-9+.-]*)$ ]] || die "refusing to install '$word' from: $told"
    done
    echo "# installed: apt-get install ${words[*]}"
    chroot "$root" env -i PATH="$path" DEBIAN_FRONTEND=noninteractive bash -c \
        'apt-get update -qq && apt-get install -y -qq "$@"' install "${words[@]}"
}

# The run itself, inside its own mount and process namespaces, so that the
# mounts go and every process it started ends with it, on every exit path.
inside() {
    local release="$1" root="$2" who="$3"
    shift 3
    trap "keep_downloads ${release@Q} ${root@Q}" EXIT
    # A mount of its own, as a real system's / is, so that what runs inside
    # can make mount namespaces of its own (unshare makes / private).
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    # Recursive, so that /dev/pts comes too: programs that need a terminal get one.
    mount --rbind /dev "$root/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    local shared
    for shared in ${SHARED_DIRS:-}; do
        mkdir -p "$root$shared"
        mount --bind -o ro "$shared" "$root$shared"
    done
    for shared in ${WRITABLE_DIRS:-}; do
        mkdir -p "$root$shared"
        mount --bind "$shared" "$root$shared"
    done
    if [[ -n "${USER_SUDO:-}" && "$who" == user ]]; then
        chroot "$root" env -i PATH="$path" DEBIAN_FRONTEND=noninteractive bash -c \
            'apt-get update -qq && apt-get install -y -qq --no-install-recommends sudo' >/dev/null
        echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
        echo "# the user may use sudo"
    fi

    local command told start status step=0
    for command in "$@"; do
        # From this step on, the builds share one compiler cache per release;
        # the quick start's stay as a newcomer's first ones are.
        if [[ -n "${SHARED_CCACHE:-}" ]] && ((step++ == SHARED_CCACHE_FROM)); then
            mkdir -p "$SHARED_CCACHE/$release" "$root/root/.cache/ccache"
            mount --bind "$SHARED_CCACHE/$release" "$root/root/.cache/ccache"
        fi
        echo "# step as $who: $command"
        start=$EPOCHREALTIME
        status=0
        in_system "$root" "$who" "$command" 2>&1 | tee "$root/tmp/step.log" || status=$?
        if ((status != 0)) && [[ "$who" == user ]]; then
            # The line after setup's "missing" notice; sudo and "apt-get update &&" may come before the install.
            told="$(sed -n '/^setup: these Debian packages are missing/{n;s/^ *//p;q}' "$root/tmp/step.log")"
            if [[ -n "$told" ]]; then
                install_as_told "$root" "$told"
                echo "# step as $who, again: $command"
                start=$EPOCHREALTIME
                status=0
                in_system "$root" "$who" "$command" 2>&1 | tee "$root/tmp/step.log" || status=$?
            fi
        fi
        local lines others
        lines=$(wc -l <"$root/tmp/step.log")
        others=$(grep -c -v -E "^($program_line|(TRACE|DEBUG|INFO|WARNING|ERROR|FATAL): )" "$root/tmp/step.log" || true)
        printf '# result: %s: exit %d after %.1f s, %d lines, %d besides the program'"'"'s\n' \
            "$command" "$status" "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')" "$lines" "$others"
        if ((status != 0)); then
            return "$status"
        fi
    done
}

# The mirror and security archive this machine's apt sources name.
archive_uri() {
    apt-get indextargets --format '$(REPO_URI) $(CODENAME)' 'Created-By: Packages' |
        awk -v want="$1" '$2 ~ want { print $1; exit }'
}

# The output of each case that ctest reports failed, as ctest prints it
# under its result line, so that a failure shows its cause and not only the
# summary that follows it.
failed_cases() {
    awk '/^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: .*(\*\*\*|[^a-z]Failed )/ && !/\*\*\*Skipped/ { keep = 1; print; next }
         /^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: |^ *Start +[0-9]+: |^[0-9]+% tests passed/ { keep = 0 }
         keep' "$1"
}

# Keeps the packages a run downloaded, so that the next run does not fetch them again.
keep_downloads() {
    local release="$1" root="$2"
    (
        flock 8
        cp -aln "$root/var/cache/apt/archives/"*.deb "$cache/$release.debs/" 2>/dev/null || true
    ) 8>"$cache/.$release.lock"
}

# Makes the pristine base system of a release once; it runs in namespaces of
# its own, so that debootstrap's mounts cannot outlive it.
make_base() (
    local release="$1" base="$cache/$1"
    exec 9>"$cache/.$release.lock"
    flock 9
    if [[ -d "$base" ]]; then
        return
    fi
    local host mirror security partial
    host="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    mirror="$(archive_uri "^$host\$")"
    security="$(archive_uri -security\$)"
    [[ -n "$mirror" ]] || die "no Debian mirror for $host in this machine's apt sources"
    partial="$cache/.$release.partial"
    rm -rf --one-file-system "$partial"
    say "making a minimal Debian $release in $base (once)"
    debootstrap --variant=minbase "$release" "$partial" "$mirror" >"$cache/.$release.log" 2>&1 || die "debootstrap $release failed; its log is $cache/.$release.log"
    {
        echo "deb $mirror $release main"
        echo "deb $mirror $release-updates main"
        if [[ -n "$security" ]]; then
            echo "deb $security $release-security main"
        fi
    } >"$partial/etc/apt/sources.list"
    # A fresh install keeps none of the packages it was made from.
    rm -f "$partial"/var/cache/apt/archives/*.deb
    mv "$partial" "$base"
)

# One run: a fresh copy of the base, the host's CA certificates and DNS, a
# clone of the commit under test, and the commands; it ends as the unshare
# that holds the run.
run_one() {
    local release="$1" who="$2" work="$3"
    shift 3
    local root="$work/root" home=/root
    cp -a "$cache/$release" "$root"
    mkdir -p "$root/usr/local/share/ca-certificates" "$root/etc/ssl/certs" "$root/var/cache/apt/archives"
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/" 2>/dev/null || true
    cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    cp -aln "$cache/$release.debs/." "$root/var/cache/apt/archives/"
    if [[ "$who" == user ]]; then
        home="/home/$user"
        chroot "$root" useradd --create-home --shell /bin/bash "$user"
    fi
    git clone --quiet --no-hardlinks "$repo" "$root$home/raylib-starter"
    git -C "$root$home/raylib-starter" checkout --quiet --detach "$commit"
    if [[ "$who" == user ]]; then
        chroot "$root" chown -R "$user:$user" "$home/raylib-starter"
    fi
    exec unshare --mount --pid --fork --kill-child "$0" --inside "$release" "$root" "$who" "$@" </dev/null
}

# The parts that run in namespaces of their own.
case "${1:-}" in
--inside)
    shift
    inside "$@"
    exit
    ;;
--base)
    make_base "$2"
    exit
    ;;
esac

releases=()
whos=(root user)
commands=()
revision=HEAD
logs=""
shared_dirs=()
writable_dirs=()
jobs=$((($(nproc) + 3) / 4))
while (($# > 0)); do
    case "$1" in
    --as)
        [[ "${2:-}" =~ ^(root|user)$ ]] || die "--as takes root or user"
        whos=("$2")
        as_given=1
        shift 2
        ;;
    --sudo)
        export USER_SUDO=1
        shift
        ;;
    --logs)
        [[ -n "${2:-}" ]] || die "--logs takes a directory"
        logs="$2"
        mkdir -p "$logs"
        shift 2
        ;;
    --jobs)
        [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || die "--jobs takes a number of runs, 1 or more"
        jobs="$2"
        shift 2
        ;;
    --commit)
        [[ -n "${2:-}" ]] || die "--commit takes a revision"
        revision="$2"
        shift 2
        ;;
    --share)
        [[ -d "${2:-}" ]] || die "--share takes a directory"
        shared_dirs+=("$(cd "$2" && pwd)")
        shift 2
        ;;
    --share-writable)
        [[ -d "${2:-}" ]] || die "--share-writable takes a directory"
        writable_dirs+=("$(cd "$2" && pwd)")
        shift 2
        ;;
    --command | --then)
        [[ -n "${2:-}" ]] || die "$1 takes a command"
        [[ -z "${command_given:-}" ]] || die "--command and --then are given once, and not together"
        command_given="$1"
        given_command="$2"
        [[ -n "${as_given:-}" && "$1" == --command ]] || whos=(root)
        shift 2
        ;;
    12 | bookworm) releases+=(bookworm) && shift ;;
    13 | trixie) releases+=(trixie) && shift ;;
    *) die "unknown argument $1 (see the top of $0)" ;;
    esac
done
((${#releases[@]} > 0)) || releases=(bookworm trixie)
((EUID == 0)) || die "needs root, for debootstrap, chroot and mounts"
"$repo/scripts/setup.sh" debootstrap git

commit="$(git -C "$repo" rev-parse --verify "$revision^{commit}")" || die "no commit $revision here"
if [[ "${command_given:-}" != --command ]]; then
    # The quick start's two commands, one a line, as the commit under test gives them.
    mapfile -t commands < <(git -C "$repo" show "$commit:proof/quick-start")
    ((${#commands[@]} > 0)) || die "found no commands in proof/quick-start"
fi

# The runs' namespaces get them through the environment.
export SHARED_DIRS="${shared_dirs[*]}" WRITABLE_DIRS="${writable_dirs[*]}"
if [[ -n "${command_given:-}" ]]; then
    export SHARED_CCACHE="$cache/ccache" SHARED_CCACHE_FROM=${#commands[@]}
    commands+=("$given_command")
fi
runs="$(mktemp -d)"
pids=()
cleanup() {
    local pid
    # Each job is an unshare by now, which ignores SIGTERM; its death ends
    # everything in its namespaces.
    for pid in "${pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    # The mounts lived in those namespaces, so only files are left.
    rm -rf --one-file-system "$runs"
}
trap cleanup EXIT
trap 'say "interrupted"; exit 130' INT TERM

mkdir -p "$cache"
for release in "${releases[@]}"; do
    mkdir -p "$cache/$release.debs"
    unshare --mount --pid --fork --kill-child "$0" --base "$release" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || exit 1
done
pids=()

say "commit $commit; running, $jobs at a time: ${commands[*]}"
names=()
declare -A name_of=() status_of=()
# Waits for the next run to end and keeps its status under its name.
reap() {
    local pid status=0
    wait -n -p pid || status=$?
    status_of[${name_of[$pid]}]=$status
}
for release in "${releases[@]}"; do
    for who in "${whos[@]}"; do
        while ((${#names[@]} - ${#status_of[@]} >= jobs)); do
            reap
        done
        name="$release-$who"
        mkdir "$runs/$name"
        run_one "$release" "$who" "$runs/$name" "${commands[@]}" >"$runs/$name.log" 2>&1 &
        pids+=($!)
        name_of[$!]="$name"
        names+=("$name")
    done
done
while ((${#status_of[@]} < ${#names[@]})); do
    reap
done

failed=0
# One directory per invocation, so that runs side by side keep their own.
failed_logs="$cache/logs/$(date -u +%Y%m%dT%H%M%S)-$$"
for name in "${names[@]}"; do
    status="${status_of[$name]}"
    log="${logs:-$failed_logs}/$name.log"
    if ((status == 0)); then
        say "$name: passed"
    else
        failed=1
        mkdir -p "$(dirname "$log")"
        cp "$runs/$name.log" "$log"
        cases="$(failed_cases "$log")"
        if [[ -n "$cases" ]]; then
            say "$name: FAILED (exit $status); its whole log is $log; the failed cases' own output:"
            printf '%s\n' "$cases" >&2
            say "$name: the end of its log:"
            tail -n 15 "$log" >&2
        else
            say "$name: FAILED (exit $status); its whole log is $log; its end:"
            tail -n 80 "$log" >&2
        fi
    fi
    sed -n 's/^# result: /  /p; s/^# installed: /  root installed as told: /p' "$runs/$name.log" >&2
    if [[ -n "$logs" ]]; then
        cp "$runs/$name.log" "$logs/"
    fi
done
exit "$failed"
