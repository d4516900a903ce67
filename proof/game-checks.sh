# shellcheck shell=bash
# Sourced by grown-game.sh, own-main-game.sh, raylib-matrix.sh and the other
# games' scripts: a scratch copy of the starter, an edit of its lines, the
# texture its games load, and the check that they load it.

# copy_starter DIR: the clone's files, committed or not, in a new DIR.
copy_starter() {
    rm -rf "$1"
    mkdir -p "$1"
    git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
        if [[ -e "$file" ]]; then
            cp --parents -- "$file" "$1/"
        fi
    done
}

# replace_line FILE LINE NEW_LINE...: the one line LINE of FILE becomes the
# new lines, or it fails, saying how many there were.
replace_line() {
    local file="$1" line="$2" count
    shift 2
    count="$(grep -cxF -- "$line" "$file" || true)"
    if ((count != 1)); then
        echo "$file has $count lines '$line', where one was to be replaced" >&2
        return 1
    fi
    LINE="$line" REPLACEMENT="$(printf '%s\n' "$@")" \
        perl -i -pe 'if ($_ eq "$ENV{LINE}\n") { $_ = "$ENV{REPLACEMENT}\n" }' "$file"
}

# make_tile PATH: an 8 x 8 checker texture, made here rather than fetched.
make_tile() {
    mkdir -p "$(dirname "$1")"
    python3 - "$1" <<'PY'
import struct, sys, zlib
size = 8
rows = b"".join(b"\0" + b"".join(bytes((200, 40, 40, 255)) if (x + y) % 2 else bytes((40, 40, 200, 255))
                                  for x in range(size)) for y in range(size))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
with open(sys.argv[1], "wb") as png:
    png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
              + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
}

# expect_texture WHERE COMMAND...: the game that COMMAND starts, from /tmp,
# loads resources/tile.png. raylib's log says which file it read; a frame
# loop runs until it is stopped, here once the line is there, or at the
# bound, which only a hung start reaches.
expect_texture() {
    local where="$1" log started
    local loaded='FILEIO: \[resources/tile.png\] File loaded successfully'
    shift
    log="$(mktemp)"
    # A group of its own, which gets the signal as a terminal's Ctrl+C would.
    # raylib logs to standard output unless the game sends its log elsewhere,
    # a line at a time here, as at a terminal, so that a stop leaves none unwritten.
    (cd /tmp && exec setsid stdbuf -oL "$@") >"$log" 2>&1 &
    started=$!
    for _ in $(seq 600); do
        if grep -q "$loaded" "$log" || ! kill -0 "$started" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    kill -TERM -- "-$started" 2>/dev/null || true
    wait "$started" || true
    if ! grep -q "$loaded" "$log"; then
        echo "the texture did not load $where:" >&2
        cat "$log" >&2
        return 1
    fi
    rm -f "$log"
    echo "the texture loads $where"
}
