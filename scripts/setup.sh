#!/usr/bin/env bash
# Installs the Debian packages that building and running the program needs,
# and those of the named extras:
#   --tests   the test suite
#   --checks  the test suite and the tools of scripts/check.sh
#   --bench   the benchmark in bench/
#   --clang   Clang, for the ci-clang preset
#   --fresh-debian  what scripts/fresh-debian.sh needs
# Installs only what is missing; a user who is not root is told the command
# to run instead, and nothing is installed.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config ccache libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev
    libgl-dev libglfw3-dev)
x_server=(xvfb libgl1-mesa-dri)
tests=("${x_server[@]}" xtrace libgtest-dev)
for extra in "$@"; do
    case "$extra" in
    --tests) packages+=("${tests[@]}") ;;
    --checks) packages+=("${tests[@]}" clang-format clang-tidy cppcheck git) ;;
    --bench) packages+=("${x_server[@]}" hyperfine jq git time) ;;
    --clang) packages+=(clang) ;;
    --fresh-debian) packages+=(debootstrap git) ;;
    *)
        echo "setup: unknown option $extra (use --tests, --checks, --bench, --clang or --fresh-debian)" >&2
        exit 2
        ;;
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

# One query for all: a package dpkg has never heard of is simply not listed.
mapfile -t wanted < <(printf '%s\n' "${packages[@]}" | sort -u)
mapfile -t installed < <(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${wanted[@]}" 2>/dev/null |
    sed -n 's/^installed //p' | sort -u)
mapfile -t missing < <(comm -23 <(printf '%s\n' "${wanted[@]}") <(printf '%s\n' "${installed[@]}"))
if ((${#missing[@]} == 0)); then
    exit 0
fi

if ((EUID != 0)); then
    echo "setup: these Debian packages are missing; install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
