#!/usr/bin/env bash
# Installs the Debian packages that building and running the program needs;
# with --tests those the tests need too, and with --checks also the tools of
# scripts/check.sh. Installs only what is missing; a user who is not root is
# told the command to run instead.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev
    libgl-dev libglfw3-dev)
if [[ "${1:-}" == "--checks" ]]; then
    packages+=(clang-format clang-tidy cppcheck)
fi
if [[ "${1:-}" == "--tests" || "${1:-}" == "--checks" ]]; then
    packages+=(xvfb libgl1-mesa-dri xtrace libgtest-dev)
elif [[ -z "${DISPLAY:-}" ]]; then
    # Without a display the program runs under a private X server.
    packages+=(xvfb libgl1-mesa-dri)
fi
# npm fetches raylib's source; any npm will do, not only Debian's.
if ! command -v npm >/dev/null; then
    packages+=(npm)
fi

missing=()
for package in "${packages[@]}"; do
    if [[ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != "installed" ]]; then
        missing+=("$package")
    fi
done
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
