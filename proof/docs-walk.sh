#!/usr/bin/env bash
# Walks README.md and every page of the docs as a new user would, in this
# clone: runs the commands of each sh or bash block, in order, page by page
# (the pages scripts/docs-check.sh --pages lists), and compares each quoted
# output (a block with no language) with what its command printed. A command
# that fails, or a quoted output that differs, fails the walk, naming the
# page and the line. A mark, an HTML comment on the line before a block, says
# what the walk does with it:
#   <!-- walk: skip: WHY -->            not run, as it needs what no fresh
#                                       system has (a Pi, a GPU, Windows)
#   <!-- walk: elsewhere: WHERE -->     not run here: a long suite that WHERE
#                                       runs on this system
#   <!-- walk: ... on Debian N: ... --> the mark holds on Debian N only
#   <!-- walk: exits N -->              run, and each command ends with status N
#   <!-- walk: file PATH -->            not run: saved as PATH, as the page says
#   <!-- walk: stdout of CMD -->        the standard output of CMD's last run,
#   <!-- walk: stderr of CMD -->        or its standard error, line for line;
#                                       "of the first CMD" for its first run,
#                                       and "..., as root" for a root's walk only
# A quoted output with no mark fails. In one, N and S stand for a number,
# <...> and ... within a line for any text, and a line ... for any lines.
# A user who is not root does as setup says: when a command stops at its
# "apt-get install" line, the walk runs that line (with sudo, as told) and
# the command again.
#
# Usage: proof/docs-walk.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

release="$(. /etc/os-release && echo "${VERSION_ID:-}")"
work="$(mktemp -d "${TMPDIR:-/tmp}/docs-walk.XXXXXX")"
trap 'rm -rf "$work"' EXIT
runs=0
declare -A first_run=() last_run=() not_run=()

say() { echo "docs-walk: $*" >&2; }
fail() {
    say "$*"
    exit 1
}

# Each block of a page, in order: "block LINE LANGUAGE MARK", its lines as
# "line LINE TEXT", then "end", the fields apart by a unit separator (an
# empty language is a field too). A mark is the comment on the line before it.
blocks() {
    awk -v OFS=$'\x1f' '
    /^ *```/ {
        if (fence) { fence = 0; print "end"; next }
        fence = 1
        language = $0; sub(/^ *```/, "", language); sub(/ *$/, "", language)
        print "block", NR, language, (NR == marked + 1 ? mark : "")
        next
    }
    fence { print "line", NR, $0; next }
    /^<!-- walk: .* -->$/ { mark = $0; sub(/^<!-- walk: /, "", mark); sub(/ -->$/, "", mark); marked = NR }
    ' "$1"
}

# The mark, less a release it does not hold on: nothing when it names another.
for_here() {
    local mark="$1"
    if [[ "$mark" =~ ^([a-z]+)\ on\ Debian\ ([0-9]+):\ (.*)$ ]]; then
        [[ "${BASH_REMATCH[2]}" == "$release" ]] && echo "${BASH_REMATCH[1]}: ${BASH_REMATCH[3]}"
        return 0
    fi
    echo "$mark"
}

# setup's "apt-get install" line for a user, run as told when it is only that.
install_as_told() {
    local told="$1"
    [[ "$told" =~ ^(sudo\ apt-get\ update\ \&\&\ )?sudo\ apt-get\ install\ --no-install-recommends(\ [a-z0-9][a-z0-9+.:-]*)+$ ]] ||
        fail "refusing to run setup's line, which is not an apt-get install: $told"
    say "as setup says: $told"
    if ! bash -c "$told" < <(yes) >"$work/install.log" 2>&1; then
        tail -n 20 "$work/install.log" >&2
        fail "setup's line failed: $told"
    fi
}

# Runs one command of a page and keeps what it printed.
run_command() {
    local page="$1" line="$2" command="$3" expected="$4" status start told
    runs=$((runs + 1))
    local out="$work/$runs.out" err="$work/$runs.err"
    say "$page:$line: $command"
    start=$SECONDS
    status=0
    bash -c "$command" </dev/null >"$out" 2>"$err" || status=$?
    told="$(sed -n '/^setup: these Debian packages are missing/{n;s/^ *//p;q}' "$err")"
    if ((status != 0 && EUID != 0)) && [[ -n "$told" ]]; then
        install_as_told "$told"
        status=0
        bash -c "$command" </dev/null >"$out" 2>"$err" || status=$?
    fi
    say "$page:$line: status $status after $((SECONDS - start)) s"
    if ((status != expected)); then
        tail -n 40 "$err" >&2
        fail "$page:$line: $command ended with status $status, not $expected"
    fi
    [[ -n "${first_run[$command]:-}" ]] || first_run[$command]=$runs
    last_run[$command]=$runs
}

# Whether the lines of TEXT are those of QUOTED, as a quoted output stands for them.
# On a difference, prints the number of the first quoted line that could not be matched.
matches() {
    awk '
    function pattern(s,   out, c, rest) {
        out = ""
        while (s != "") {
            c = substr(s, 1, 1)
            if (c == "<" && match(s, /^<[^>]*>/)) { out = out ".*"; s = substr(s, RLENGTH + 1); continue }
            if (substr(s, 1, 3) == "...") { out = out ".*"; s = substr(s, 4); continue }
            if ((c == "N" || c == "S") && substr(s, 2, 1) !~ /[A-Za-z0-9_]/ && previous !~ /[A-Za-z0-9_]/) {
                out = out "[0-9][0-9.]*"; previous = c; s = substr(s, 2); continue
            }
            if (c ~ /[][\\.^$*+?(){}|\/]/) out = out "\\" c; else out = out c
            previous = c
            s = substr(s, 2)
        }
        return "^" out "$"
    }
    FNR == NR { previous = ""; quoted[++m] = $0; re[m] = ($0 == "..." ? "" : pattern($0)); next }
    { text[++k] = $0 }
    END {
        # can[i, j]: quoted lines i.. match text lines j..
        for (j = k + 1; j >= 1; j--) can[m + 1, j] = (j == k + 1)
        for (i = m; i >= 1; i--)
            for (j = k + 1; j >= 1; j--) {
                if (quoted[i] == "...") can[i, j] = can[i + 1, j] || (j <= k && can[i, j + 1])
                else can[i, j] = j <= k && text[j] ~ re[i] && can[i + 1, j + 1]
            }
        if (can[1, 1]) exit 0
        # The first quoted line that no text line after the matched ones takes.
        j = 1
        for (i = 1; i <= m; i++) {
            if (quoted[i] == "...") continue
            while (j <= k && text[j] !~ re[i]) j++
            if (j > k) break
            j++
        }
        print (i > m ? m : i)
        exit 1
    }
    ' "$1" "$2"
}

# Compares a quoted output with the run its mark names.
compare() {
    local page="$1" line="$2" mark="$3" quoted="$4" stream which command run at
    [[ "$mark" =~ ^(stdout|stderr)\ of\ (the\ first\ )?(.*)$ ]] ||
        fail "$page:$line: a quoted output with no mark saying whose it is (<!-- walk: stdout of CMD -->) or why it is not compared"
    stream="${BASH_REMATCH[1]}" which="${BASH_REMATCH[2]}" command="${BASH_REMATCH[3]}"
    if [[ "$command" == *", as root" ]]; then
        command="${command%, as root}"
        if ((EUID != 0)); then
            say "$page:$line: compared on a root's walk only"
            return
        fi
    fi
    if [[ -n "$which" ]]; then
        run="${first_run[$command]:-}"
    else
        run="${last_run[$command]:-}"
    fi
    if [[ -z "$run" && -n "${not_run[$command]:-}" ]]; then
        say "$page:$line: not compared here, as $command was not run"
        return
    fi
    [[ -n "$run" ]] || fail "$page:$line: a quoted output of $command, which no page ran before it"
    [[ "$stream" == stdout ]] && run="$work/$run.out" || run="$work/$run.err"
    if ! at="$(matches "$quoted" "$run")"; then
        say "$page:$((line + at)): the quoted output is not what $command printed on its $stream, which was:"
        cat "$run" >&2
        exit 1
    fi
    say "$page:$line: the $stream of $command is as quoted"
}

# Each block of a page in turn.
walk_page() {
    local page="$1" kind line language mark text start="" commands=() lines=() i command block_language block_mark
    while IFS=$'\x1f' read -r kind line language mark; do
        case "$kind" in
        block)
            start="$line" commands=() lines=()
            block_language="$language"
            block_mark="$(for_here "$mark")"
            : >"$work/quoted"
            ;;
        line)
            text="$language"
            printf '%s\n' "$text" >>"$work/quoted"
            text="${text%%[[:space:]]#*}"
            text="${text%"${text##*[![:space:]]}"}"
            [[ "$text" == \#* ]] && text=""
            if ((${#commands[@]} > 0)) && [[ "${commands[-1]}" == *\\ ]]; then
                commands[-1]="${commands[-1]%\\} $text"
            elif [[ -n "${text// /}" ]]; then
                commands+=("$text")
                lines+=("$line")
            fi
            ;;
        end)
            case "$block_language:$block_mark" in
            *:skip:* | *:elsewhere:*)
                say "$page:$start: not run here, $block_mark"
                for command in "${commands[@]}"; do
                    not_run[$command]=1
                done
                ;;
            *:file\ *) cp "$work/quoted" "${block_mark#file }" && say "$page:$start: saved as ${block_mark#file }" ;;
            sh:* | bash:*)
                local expected=0
                [[ "$block_mark" =~ ^exits\ ([0-9]+)$ ]] && expected="${BASH_REMATCH[1]}"
                for i in "${!commands[@]}"; do
                    run_command "$page" "${lines[i]}" "${commands[i]}" "$expected"
                done
                ;;
            :*) compare "$page" "$start" "$block_mark" "$work/quoted" ;;
            esac
            ;;
        esac
    done < <(blocks "$page")
}

mapfile -t pages < <(scripts/docs-check.sh --pages)
for page in "${pages[@]}"; do
    walk_page "$page"
done
say "${pages[*]}: every command ran and every quoted output is as printed"
