# Helpers the benchmark scripts share; sourced, not run.
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit) ? "met" : "missed" }'; }
log() { echo "bench: $*" >&2; }
# The count that a benchmark's one option gives, or its default; any other
# arguments end the benchmark with its usage:
#   runs="$(count_option --runs 10 "$@")"
count_option() {
    local name="$1" default="$2"
    shift 2
    case "$#:${1:-}" in
    0:) echo "$default" ;;
    "2:$name") if [[ "$2" =~ ^[1-9][0-9]*$ ]]; then echo "$2"; else count_usage "$name"; fi ;;
    *) count_usage "$name" ;;
    esac
}
count_usage() {
    echo "usage: ${0#"$PWD/"} [$1 N]" >&2
    exit 2
}
# What the benchmarks run on and measure with.
bench_packages=(xvfb libgl1-mesa-dri hyperfine jq git time)
# Runs a configure of the project with the reference program added and no tests.
with_floor() { "$@" -DBUILD_TESTING=OFF "-DCMAKE_PROJECT_INCLUDE=$PWD/proof/bench/floor.cmake"; }
# The floor of an edit to the new line, in a dev build configured with_floor:
# after an edit of proof/bench/floor.cpp, ninja builds the floor and it runs.
floor_edit="ninja -C build/dev --quiet bench/raylib_floor && build/dev/bench/raylib_floor"
# A command that appends a comment unlike any before to a file, as an edit.
edit_command() { echo "printf '// edit %s\\n' \"\$(date +%N)\" >>$1"; }

# Puts a section, read from standard input and starting with its "## "
# heading, in place of its earlier self in proof/bench/RESULTS.md, or at its end;
# the rest of the file is left as it is.
results_file="$PWD/proof/bench/RESULTS.md"
write_section() {
    local heading="$1" section others
    section="$(cat)"
    others="$(awk -v heading="$heading" '$0 == heading { skip = 1; next } skip && /^## / { skip = 0 } !skip' \
        "$results_file" 2>/dev/null || true)"
    printf '%s\n\n%s\n' "$others" "$section" >"$results_file"
}

# Times two commands in short rounds of 5 in alternating order, so that the
# machine's drift falls on both alike, RUNS runs of each, into DIR:
#   alternate_rounds RUNS DIR COMMAND COMMAND [HYPERFINE_OPTION...]
# median_ms DIR COMMAND then gives one command's median in milliseconds.
alternate_rounds() {
    local runs="$1" dir="$2" first="$3" second="$4" round
    shift 4
    for round in $(seq "$((runs / 5))"); do
        local commands=("$first" "$second")
        if ((round % 2 == 0)); then
            commands=("$second" "$first")
        fi
        hyperfine --style=none --warmup 1 --runs 5 "$@" --export-json "$dir/run-$round.json" "${commands[@]}" \
            >/dev/null 2>&1
    done
}
median_ms() {
    jq -r --arg command "$2" '.results[] | select(.command == $command) | .times[]' "$1"/run-*.json |
        median | awk '{ printf "%.1f", $1 * 1000 }'
}

# Bytes of a page's three files, raw or each gzipped (-9, as a static host would serve them).
bytes() { cat "$1".html "$1".js "$1".wasm | wc -c; }
gzipped() {
    local total=0 file
    for file in "$1".html "$1".js "$1".wasm; do
        total=$((total + $(gzip -9 -c "$file" | wc -c)))
    done
    echo "$total"
}
