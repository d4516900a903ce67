# shellcheck shell=bash
# Sourced by .ci/run, so that the fresh Debian systems start before its first
# leg and run beside all of them: fresh_systems_start, then, after the last
# leg, fresh_systems_report, which prints each job's output and fails if one
# failed. They share nothing with this machine's legs but the CPU.

# As many jobs at once as fresh-debian.sh runs systems by default: one for
# every four cores. On a small machine they go one after another, beside the
# legs here, so that no suite's bound on a single run is spent waiting for a
# core; once those legs are done, fresh_systems_report takes jobs too.
fresh_systems_slots=$((($(nproc) + 3) / 4))
fresh_systems_logs=""
fresh_systems_lanes=()
# The longest first, so that the lanes end together.
fresh_systems_jobs=(root-13 arm64-12 user-13 user-12 release-13-on-12)

# The commands that set up and test each target (its row) whose packages
# are of another architecture than this machine's, in a fresh system, or
# build one that has no suite here, joined with &&. The others' are in their
# pages, which the docs walk runs.
fresh_systems_foreign_targets() {
    local target preset commands=()
    source scripts/targets.sh
    for target in $(target_names); do
        [[ -n "$(target_field "$target" setup)" ]] || continue
        target_field "$target" packages | grep -q ':' || continue
        preset="$(target_field "$target" test)"
        if [[ -n "$preset" ]]; then
            commands+=("scripts/test.sh $target")
        else
            commands+=("scripts/setup.sh $(target_field "$target" setup) && scripts/build.sh $(target_field "$target" presets | sed -n 1p)")
        fi
    done
    local joined="" command
    for command in "${commands[@]}"; do
        joined+="${joined:+ && }$command"
    done
    echo "$joined"
}

# One job: its fresh systems, with its output and its status kept under its name.
fresh_systems_job() {
    local walk=proof/docs-walk.sh
    local sources args=()
    sources="$(realpath -m ../shared/third-party)"
    case "$1" in
    # As root on 13: the docs walked, the quick start and the cross targets'
    # own setup and suites among them (their pages), scripts/check.sh, as on
    # this machine's Debian 12, then raylib 6.0 for the web, which its
    # Emscripten's GLFW can build, and on 5.5 the libraries game's page
    # (libraries-game.sh), which proves 5.5 there.
    root-13)
        walk+=" && scripts/check.sh"
        if [[ -f "$sources/SHA256SUMS" ]]; then
            args=(--share "$sources")
            walk+=" && cd $sources && sha256sum --check --ignore-missing SHA256SUMS &&
                mkdir -p /tmp/raylib-6.0 && tar -xzf raylib_6.0+ds.orig.tar.gz -C /tmp/raylib-6.0 && cd - >/dev/null &&
                scripts/test.sh web --raylib /tmp/raylib-6.0/raylib-6.0+ds &&
                proof/libraries-game.sh $sources web-ci"
        fi
        # Then every build it made is configured again with CMake's developer
        # warnings as errors: Debian 13's CMake, newer than Debian 12's,
        # warns of policies that an older one does not know.
        walk+=' && for cache in build/*/CMakeCache.txt; do cmake -Werror=dev -B "${cache%/*}" >/dev/null || exit 1; done'
        args+=(--command "$walk" 13)
        ;;
    # The docs walked by a user with sudo on Debian 12, the oldest system the
    # starter supports: the quick start's proof there. The cross targets'
    # suites are this machine's own legs, on the same release, which the
    # pages' marks name.
    user-12) args=(--as user --sudo --command "$walk" 12) ;;
    # The quick start's two commands as a user without sudo, for whom root
    # installs what setup names.
    user-13) args=(--as user 13) ;;
    # The arm64 setup the docs give, for the targets with arm64 packages: the
    # suite under qemu and the archive, and the builds that cannot run here.
    arm64-12) args=(--as root --command "dpkg --add-architecture arm64 && apt-get update -qq && $(fresh_systems_foreign_targets) && cmake --build --preset arm64 --target package" 12) ;;
    esac
    local status=0
    if [[ "$1" == release-13-on-12 ]]; then
        fresh_systems_release_on_12 >"$fresh_systems_logs/$1.log" 2>&1 || status=$?
    else
        proof/fresh-debian.sh "${args[@]}" >"$fresh_systems_logs/$1.log" 2>&1 || status=$?
    fi
    echo "$status" >"$fresh_systems_logs/$1.status"
}

# The Linux release as a player on an older system gets it: made on a fresh
# Debian 13, then unpacked on a fresh Debian 12 that has only what a
# player's system needs (the linux row) and Xvfb, where it must write the
# program's line and end with status 0.
fresh_systems_release_on_12() {
    local shared="$fresh_systems_logs/release" player line
    mkdir -p "$shared"
    player="$(source scripts/targets.sh && target_field linux player | paste -s -d ' ')"
    line="$(node -p 'require("./tests/placeholder.json").line')"
    # One line each, as the report shows a command's first line.
    local make="scripts/setup.sh git && scripts/release.sh --targets linux && cp dist/*/*.tar.gz $shared/"
    local run="apt-get update -qq && apt-get install -y -qq --no-install-recommends $player xvfb >/dev/null"
    run+=" && mkdir /tmp/player && tar -xzf $shared/*.tar.gz -C /tmp/player"
    run+=" && program=\$(find /tmp/player -path '*/bin/*' -type f -perm -u+x)"
    run+=" && scripts/with-xvfb.sh \"\$program\" >/tmp/line && echo ${line@Q} | cmp - /tmp/line"
    proof/fresh-debian.sh --share-writable "$shared" --command "$make" 13 &&
        proof/fresh-debian.sh --share "$shared" --command "$run" 12 &&
        echo "ci: the Linux release made on a fresh Debian 13 ran on a fresh Debian 12: its line, and exit status 0"
}

# The index of the next job in the queue, which the lanes and the report share.
fresh_systems_take() {
    local next
    {
        flock 9
        next=$(<"$fresh_systems_logs/next")
        echo $((next + 1)) >"$fresh_systems_logs/next"
    } 9>"$fresh_systems_logs/queue.lock"
    echo "$next"
}

# Runs the jobs still in the queue, one after another.
fresh_systems_work() {
    local next
    while next="$(fresh_systems_take)" && ((next < ${#fresh_systems_jobs[@]})); do
        fresh_systems_job "${fresh_systems_jobs[next]}"
    done
}

# On an early end of CI: a failed fresh run's whole log is kept by fresh-debian.sh, not here.
fresh_systems_end() {
    local pid
    for pid in "${fresh_systems_lanes[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$fresh_systems_logs"
}

fresh_systems_start() {
    # What the systems are made with, installed before the legs here need apt too.
    scripts/setup.sh debootstrap git
    fresh_systems_logs="$(mktemp -d -t ci-fresh-debian.XXXXXX)"
    echo 0 >"$fresh_systems_logs/next"
    local count=${#fresh_systems_jobs[@]} lane
    local lanes=$((fresh_systems_slots < count ? fresh_systems_slots : count))
    echo "ci: fresh Debian systems: ${fresh_systems_jobs[*]}, $lanes at a time, beside the legs here" >&2
    # Each lane in a process group of its own, so that an early end of CI ends it too.
    set -m
    for ((lane = 0; lane < lanes; lane++)); do
        fresh_systems_work &
        fresh_systems_lanes+=("$!")
    done
    set +m
    trap fresh_systems_end EXIT
}

fresh_systems_report() {
    local pid name status failed=0
    echo "ci: this machine's legs are done; the fresh systems' jobs left run here too" >&2
    fresh_systems_work
    for pid in "${fresh_systems_lanes[@]}"; do
        wait "$pid" || true
    done
    trap - EXIT
    for name in "${fresh_systems_jobs[@]}"; do
        status="$(cat "$fresh_systems_logs/$name.status" 2>/dev/null || echo "unknown: it never ended")"
        echo "ci: the fresh systems' $name job ended with status $status; its output:" >&2
        cat "$fresh_systems_logs/$name.log" >&2 2>/dev/null || true
        [[ "$status" == 0 ]] || failed=1
    done
    rm -rf "$fresh_systems_logs"
    return "$failed"
}
