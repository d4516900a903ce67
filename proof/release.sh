#!/usr/bin/env bash
# The release as its players get it: scripts/release.sh in two clones of
# HEAD at different paths, which must give the same SHA256SUMS; then each
# artifact unpacked elsewhere, in a path with a space, and run through its
# target's launcher: the Linux tree under Xvfb, the .exe under wine started
# as Explorer starts it, the arm64 tree under qemu, and the page from stock
# static servers (python3's and busybox's) in Chromium and Firefox. Each run
# must write the placeholder's line and end with status 0.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
started=$SECONDS
scripts/setup.sh --windows --web --arm64 unzip python3 busybox iproute2

work="$(mktemp -d /tmp/release-proof.XXXXXX)"
server=""
trap 'if [[ -n "$server" ]]; then kill "$server" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
fail() {
    echo "release-proof: $*" >&2
    exit 1
}

# Two clones at paths of different lengths; the second's build comes from ccache.
clones=("$work/one/clone" "$work/the other one/clone")
for clone in "${clones[@]}"; do
    git clone -q "$PWD" "$clone"
    echo "release-proof: making the release in $clone" >&2
    "$clone/scripts/release.sh" || fail "the release failed in $clone"
done
sums=("${clones[0]}"/dist/*/SHA256SUMS "${clones[1]}"/dist/*/SHA256SUMS)
if ! diff -u "${sums[0]}" "${sums[1]}" >&2; then
    fail "two clones of one commit gave different releases (above)"
fi
release="$(dirname "${sums[0]}")"
echo "release-proof: both clones gave the same SHA256SUMS ($(wc -l <"${sums[0]}") files)" >&2

line="$(node -p 'require("./tests/placeholder.json").line')"
player="$work/a player's downloads"
mkdir -p "$player"
# check NAME COMMAND...: the command writes the line alone, once, and ends with status 0.
check() {
    local name="$1" status=0
    shift
    "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
    if ((status != 0)) || ! printf '%s\n' "$line" | cmp -s - "$work/out"; then
        sed 's/^/  /' "$work/err" >&2
        fail "$name: exit status $status, standard output: $(head -c 300 "$work/out")"
    fi
    echo "release-proof: $name: the line, and exit status 0" >&2
}
# Each artifact is known by what it holds, not by its name.
page="" exe=""
for archive in "$release"/*.tar.gz "$release"/*.zip; do
    unpacked="$player/$(basename "$archive")"
    mkdir "$unpacked"
    case "$archive" in
    *.tar.gz) tar -C "$unpacked" -xzf "$archive" ;;
    *.zip) unzip -q "$archive" -d "$unpacked" ;;
    esac
    if [[ -f "$unpacked/index.html" ]]; then
        page="$unpacked"
        continue
    fi
    program="$(find "$unpacked" -mindepth 2 -maxdepth 3 -type f \( -path '*/bin/*' -perm -u+x -o -name '*.exe' \) -print -quit)"
    [[ -n "$program" ]] || fail "$archive holds neither a page, nor a program in bin/, nor an .exe"
    case "$program" in
    *.exe) exe="$program" ;;
    *)
        if readelf -h "$program" | grep -q 'Machine: *AArch64'; then
            check "the arm64 tree under qemu" scripts/with-xvfb.sh targets/arm64/qemu-run.sh "$program"
        else
            check "the Linux tree under Xvfb" scripts/with-xvfb.sh "$program"
        fi
        ;;
    esac
done

[[ -n "$exe" ]] || fail "the release in $release has no Windows .zip"
# Explorer gives a console program a console of its own, which no one here
# reads: its status is checked so, and its line where it shares the caller's console.
explorer_status=0
scripts/with-xvfb.sh targets/windows/wine-run.sh start /wait /unix "$exe" </dev/null >/dev/null 2>"$work/err" ||
    explorer_status=$?
((explorer_status == 0)) || fail "the .exe started as Explorer starts it: exit status $explorer_status"
check "the .exe under wine, started as Explorer starts it (start /wait; /b for its line)" \
    scripts/with-xvfb.sh targets/windows/wine-run.sh start /wait /b /unix "$exe"

[[ -n "$page" ]] || fail "the release in $release has no .zip with index.html at its top"
site="$player/my site"
mv "$page" "$site"

# The browser launcher's modules, as the web build's tests install them.
modules="$work/browser"
cat >"$work/modules.cmake" <<EOF
list(APPEND CMAKE_MODULE_PATH "$PWD/cmake")
include("$PWD/targets/web/WebBrowser.cmake")
web_browser_require()
EOF
cmake "-DPROJECT_SOURCE_DIR=$PWD" "-DWEB_BROWSER_MODULES=$modules" "-DWEB_NODE_EXECUTABLE=$(command -v node)" \
    -P "$work/modules.cmake" >&2

# Starts a stock server of the site on a free loopback port; sets port and server.
serve_site() {
    local kind="$1"
    for _ in 1 2 3 4 5; do
        port=$((20000 + RANDOM % 40000))
        case "$kind" in
        python3) /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" >/dev/null 2>&1 & ;;
        busybox) busybox httpd -f -p "127.0.0.1:$port" -h "$site" >/dev/null 2>&1 & ;;
        esac
        server=$!
        # Ready once the port's listener is this server: another program's
        # on the same port would answer a probe, and then go away.
        for _ in $(seq 50); do
            if ss -Hltnp "sport = :$port" 2>/dev/null | grep -q "pid=$server,"; then
                return
            fi
            kill -0 "$server" 2>/dev/null || break
            sleep 0.1
        done
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    done
    fail "the $kind server did not start on loopback"
}
for kind in python3 busybox; do
    serve_site "$kind"
    for browser in chromium firefox; do
        check "the page from $kind's server in $browser" scripts/with-xvfb.sh env "NODE_PATH=$modules/node_modules" \
            "WEB_BROWSER_NAME=$browser" node targets/web/scripts/browser.js "http://127.0.0.1:$port/"
    done
    kill "$server"
    wait "$server" 2>/dev/null || true
    server=""
done

echo "release-proof: every artifact made, unpacked, run, and the same from two clones, in $((SECONDS - started)) s" >&2
