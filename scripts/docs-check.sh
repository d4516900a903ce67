#!/usr/bin/env bash
# Holds README.md, the pages in docs/ and the targets' pages (targets/README.md,
# targets/NAME/README.md) to the tree they describe, so that a rename or a
# removal cannot leave them stale unseen. It fails on:
#   - a relative link to a file that is not there, or to a heading (#anchor)
#     that its page does not have;
#   - in code (a `span`, or a line of a sh block), a path under .ci/, .vscode/,
#     cmake/, docs/, proof/, scripts/, source/, targets/ or tests/ that is not there
#     (a glob must match something);
#   - a script run there (scripts/NAME.sh, or NAME.sh alone) that is not
#     there, or given an --option that no case pattern or test (==, =, !=)
#     of the script takes, nor the targets' rows for a script that reads them;
#   - a preset that `cmake --list-presets=all` does not list, named after
#     --preset, as "the `NAME` preset", or given to a script whose usage
#     takes PRESET (but for the word after an option, its value);
#   - a -DNAME= whose NAME is not the project's (option(), or set() with
#     CACHE, on one line), nor CMake's own (cmake --help-variable-list), nor
#     one of the few below that raylib's build takes;
#   - a NAME=VALUE set before a command whose NAME nothing outside the pages
#     reads (CC and CXX aside);
#   - a floor in prose, "NAME 1.2 or newer", that no line of the tree outside
#     the pages writes (NAME and 1.2 on one line);
#   - a default in prose, "`NAME` ... default 5", that is not the code's own
#     ${NAME:-5}; and "# default: TEXT" after a script in a sh block that is
#     not what the script's header says of its default;
#   - a list marked <!-- list: FILE ERE --> on the line before its paragraph
#     that leaves out an item of FILE's: each match of ERE, the first group
#     the item's name;
#   - a measured figure in prose, a number of seconds, megabytes or percent
#     ("about 160 MB"), whose one place is proof/bench/RESULTS.md.
# proof/ proves the starter and can be deleted (git rm -r proof), so the
# pages outside it never link into it: such a link fails, with proof/ there or
# not. They may name its files in code, saying in words that it is "while
# proof/ is there"; those names are checked while it is there and left alone
# once it is gone. The pages passing both ways is shown by scripts/check.sh
# (with proof/) and proof/kept-project.sh (without).
#
# Usage: scripts/docs-check.sh [--pages]
#   --pages  only list the pages it checks, one a line, in order
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/targets.sh

# Names passed on to raylib's own configure: raylib's platform, its bundled
# GLFW's window systems, and the project's list of them for one target.
raylib_names=(PLATFORM GLFW_BUILD_WAYLAND GLFW_BUILD_X11 RAYLIB_TARGET_ARGS)

# The pages: README.md, docs/ and each target's own page, wherever it lies.
# The docs walk reads this list too (--pages).
pages=(README.md)
for page in docs/*.md targets/README.md targets/*/*.md; do
    [[ -e "$page" ]] && pages+=("$page")
done
if [[ "${1:-}" == --pages ]]; then
    printf '%s\n' "${pages[@]}"
    exit 0
fi
proof=false
[[ -d proof ]] && proof=true

listed="$(cmake --list-presets=all)"
# And those a page gives a user to save, in a json block.
mapfile -t presets < <({
    sed -n 's/^  "\([^"]*\)".*/\1/p' <<<"$listed"
    awk '/^ *```/ { json = !json && /```json/; next } json' "${pages[@]}" | sed -n 's/.*"name": "\([^"]*\)".*/\1/p'
} | sort -u)
mapfile -t project_names < <(find . \( -path ./build -o -path ./third_party -o -path ./.git \) -prune -o \
    \( -name CMakeLists.txt -o -name '*.cmake' \) -type f -print |
    while IFS= read -r file; do
        sed -nE 's/^[[:space:]]*option\(([A-Za-z0-9_]+).*/\1/p; s/^[[:space:]]*set\(([A-Za-z0-9_]+) .*CACHE.*/\1/p' "$file"
    done | sort -u)
# CMake's own, its templates such as CMAKE_<LANG>_FLAGS_<CONFIG> included, as one pattern.
listed="$(cmake --help-variable-list | sed 's/<[^>]*>/[A-Za-z0-9_]+/g')"
cmake_names="^(${listed//$'\n'/|})\$"

# Where the names the pages set for a command are read: everything but the pages.
code_paths=()
for path in .ci .vscode cmake proof scripts source targets tests CMakeLists.txt CMakePresets.json; do
    [[ -e "$path" ]] && code_paths+=("$path")
done

failures=0
report() {
    echo "docs-check: $1:$2: $3" >&2
    failures=$((failures + 1))
}

# Each link target, code span and preset named as such, one a line:
# LINE<tab>link|code|preset<tab>TEXT. A paragraph is read whole, since a span
# may run over a line's end; sh blocks give their lines, comments cut off.
extract() {
    awk '
    function flush(   text, rest, at, n, parts, i, line, target, prose, found) {
        if (para == "") return
        text = para
        prose = text
        gsub(/`[^`]*`/, "` `", prose)
        rest = prose
        at = 0
        while (match(rest, /(^|[^0-9A-Za-z.,])[0-9][0-9.,]* ?(ms|s|min|KB|kB|MB|GB|%)([^A-Za-z0-9]|$)/)) {
            found = substr(rest, RSTART, RLENGTH)
            sub(/^[^0-9]/, "", found); sub(/[^A-Za-z0-9%]$/, "", found)
            print start + lines(substr(prose, 1, at + RSTART)) "\tfigure\t" found
            at += RSTART + RLENGTH - 1
            rest = substr(rest, RSTART + RLENGTH)
        }
        rest = text
        at = 0
        while (match(rest, /[A-Za-z][A-Za-z0-9+-]*[ \n]+[0-9]+(\.[0-9]+)*[ \n]+or[ \n]+newer/)) {
            found = substr(rest, RSTART, RLENGTH)
            sub(/[ \n]+or[ \n]+newer$/, "", found)
            gsub(/\n/, " ", found)
            print start + lines(substr(text, 1, at + RSTART)) "\tfloor\t" found
            at += RSTART + RLENGTH - 1
            rest = substr(rest, RSTART + RLENGTH)
        }
        rest = text
        at = 0
        while (match(rest, /`[A-Z][A-Z0-9_]+`[^.;`]*default:?[ \n]+[0-9]+/)) {
            found = substr(rest, RSTART + 1, RLENGTH - 1)
            sub(/`.*[ \n]/, " ", found)
            print start + lines(substr(text, 1, at + RSTART)) "\tdefault\t" found
            at += RSTART + RLENGTH - 1
            rest = substr(rest, RSTART + RLENGTH)
        }
        if (list != "") {
            n = split(text, parts, "`")
            found = ""
            for (i = 2; i < n; i += 2) found = found " " parts[i]
            print start "\tlist\t" list "\t" found
            list = ""
        }
        rest = text
        at = 0
        while (match(rest, /\]\([^) \t\n]+\)/)) {
            target = substr(rest, RSTART + 2, RLENGTH - 3)
            print start + lines(substr(text, 1, at + RSTART)) "\tlink\t" target
            at += RSTART + RLENGTH - 1
            rest = substr(rest, RSTART + RLENGTH)
        }
        n = split(text, parts, "`")
        line = start
        for (i = 1; i <= n; i++) {
            if (i % 2 == 0 && i < n) {
                span = parts[i]
                gsub(/\n/, " ", span)
                print line "\tcode\t" span
                if (span ~ /^[a-z][a-z0-9-]*$/ && parts[i + 1] ~ /^ (test |configure |build |workflow )?presets?([^a-z]|$)/)
                    print line "\tpreset\t" span
            }
            line += lines(parts[i])
        }
        para = ""
    }
    function lines(s,   copy) { copy = s; return gsub(/\n/, "", copy) }
    /^ *```/ {
        flush()
        if (fence) { fence = 0; shell = 0 } else { fence = 1; shell = ($0 ~ /^ *```(sh|bash|shell) *$/) }
        next
    }
    fence {
        if (shell) {
            code = $0; sub(/(^|[ \t])#.*/, "", code); print NR "\tcode\t" code
            if (match($0, /[ \t]# default: .*/) && split(code, words, " ") > 0)
                print NR "\tscript-default\t" words[1] "\t" substr($0, RSTART + index(substr($0, RSTART), "#") + 10)
        }
        next
    }
    /^<!-- list: .* -->$/ { flush(); list = $0; sub(/^<!-- list: /, "", list); sub(/ -->$/, "", list); sub(/ /, "\t", list); next }
    /^<!--.*-->$/ { flush(); next }
    /^[ \t]*$/ { flush(); next }
    { if (para == "") { para = $0; start = NR } else para = para "\n" $0 }
    END { flush() }
    ' "$1"
}

# The anchors a page's headings give, as GitHub makes them.
anchors() {
    awk '/^ *```/ { fence = !fence; next }
        !fence && /^#+ / { h = tolower($0); sub(/^#+ +/, "", h); gsub(/[^a-z0-9 _-]/, "", h); gsub(/ /, "-", h); print h }' "$1"
}

is_preset() { [[ " ${presets[*]} " == *" $1 "* ]]; }

check_link() {
    local page="$1" line="$2" target="$3" file anchor path
    case "$target" in
    http://* | https://* | mailto:*) return ;;
    esac
    file="${target%%#*}"
    anchor=""
    [[ "$target" == *"#"* ]] && anchor="${target#*#}"
    if [[ -z "$file" ]]; then
        path="$page"
    else
        path="$(realpath -m --relative-to=. "$(dirname "$page")/$file")"
    fi
    if [[ "$path" == proof || "$path" == proof/* ]] && [[ "$page" != proof/* ]]; then
        report "$page" "$line" "a link into proof/ ($target), which a game may delete; name the file in words instead"
    elif [[ ! -e "$path" ]]; then
        report "$page" "$line" "a link to $target, which is not there"
    elif [[ -n "$anchor" && "$path" == *.md ]] && ! grep -qxF -- "$anchor" <<<"$(anchors "$path")"; then
        report "$page" "$line" "a link to $target, whose page has no heading #$anchor"
    fi
}

check_path() {
    local page="$1" line="$2" path="${3#./}"
    case "$path" in
    *'<'* | *'$'* | *...* | *'{'*) return ;;
    proof | proof/*) $proof || return 0 ;;
    esac
    if [[ "$path" == *[*?]* ]]; then
        compgen -G "$path" >/dev/null || report "$page" "$line" "$path matches no file"
    elif [[ ! -e "$path" ]]; then
        report "$page" "$line" "$path is not there"
    fi
}

check_variable() {
    local page="$1" line="$2" name="$3"
    [[ "$name" == NAME || " ${project_names[*]} ${raylib_names[*]} " == *" $name "* ]] && return
    [[ "$name" =~ $cmake_names ]] && return
    report "$page" "$line" "-D$name is no option or cache variable of the project's, CMake's or raylib's"
}

# The file a script run in the docs is, or nothing when it is not there.
script_file() {
    local name="$1" found
    if [[ "$name" == */* ]]; then
        [[ -f "$name" ]] && echo "$name"
        return 0
    fi
    found="$(find targets -name "$name" -type f -print -quit)"
    if [[ -f "scripts/$name" ]]; then
        echo "scripts/$name"
    elif [[ -n "$found" ]]; then
        echo "$found"
    elif $proof; then
        found="$(find proof -name "$name" -type f -print -quit)"
        [[ -n "$found" ]] && echo "$found"
    fi
    return 0
}

takes_option() {
    local code
    code="$(grep -v '^[[:space:]]*#' "$1")"
    # The scripts that read the targets take each target as --NAME, and setup each row's setup option.
    if grep -qE '^[[:space:]]*source .*/targets\.sh"?$' <<<"$code" &&
        { [[ " $(target_names | sed 's/^/--/' | tr '\n' ' ') " == *" $2 "* ]] ||
            for name in $(target_names); do target_field "$name" setup; done | grep -qxF -- "$2"; }; then
        return 0
    fi
    grep -qE -- "(^[[:space:]]*\(?|[[:space:]|])$2[[:space:]]*[|)]|[=!]=?[[:space:]]*\"?$2\"?([[:space:]]|\$)" <<<"$code"
}

# An environment variable set before a command is one the project reads, or the compilers'.
check_environment() {
    local page="$1" line="$2" name="$3"
    [[ " CC CXX " == *" $name "* ]] && return
    grep -rqw --exclude-dir=build -- "$name" "${code_paths[@]}" ||
        report "$page" "$line" "$name is set for a command, but nothing in the tree reads it"
}

# A floor the pages give is one the tree writes: its name and version on one line.
check_floor() {
    local page="$1" line="$2" name="$3" version="$4"
    [[ " is it be are and or " == *" $name "* ]] && return
    grep -rhiwF --exclude-dir=build -- "$name" "${code_paths[@]}" |
        grep -E -- "(^|[^0-9.])${version//./\\.}([^0-9]|\.[^0-9]|\$)" >/dev/null ||
        report "$page" "$line" "$name $version or newer: the tree writes that floor nowhere; say where it is written, or what it is"
}

# A default the pages give for an environment variable is the code's own.
check_default() {
    local page="$1" line="$2" name="$3" value="$4" written
    written="$(grep -rhoE --exclude-dir=build -- "\\\$\{$name:-[^}]*\}" "${code_paths[@]}" | sort -u)"
    if [[ -z "$written" ]]; then
        report "$page" "$line" "$name's default, $value: nothing in the tree gives $name a default"
    elif [[ "$written" != "\${$name:-$value}" ]]; then
        report "$page" "$line" "$name's default is not $value: the tree has $(tr '\n' ' ' <<<"$written")"
    fi
}

# "# default: TEXT" after a script is what its header says of its default.
check_script_default() {
    local page="$1" line="$2" script="$3" text="$4" header
    [[ -f "$script" ]] || return 0
    header="$(sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$script" | tr -s ' \n' '  ')"
    [[ "$header" == *"default: $text"* ]] ||
        report "$page" "$line" "$script's default is not \"$text\": its header says$(grep -o '(default: [^)]*)' <<<"$header" | sed 's/^/ /' | tr -d '\n')"
}

# A marked list names every item of its file's: FILE<tab>ERE<tab>the paragraph's spans.
check_list() {
    local page="$1" line="$2" file ere spans item
    IFS=$'\t' read -r file ere spans <<<"$3"
    if [[ ! -f "$file" ]]; then
        report "$page" "$line" "the list's file, $file, is not there"
        return
    fi
    while IFS= read -r item; do
        [[ " $spans " == *" $item "* ]] || report "$page" "$line" "the list leaves out $item, which $file has"
    done < <(sed -nE "s/^.*$ere.*\$/\1/p" "$file")
}

check_command() {
    local page="$1" line="$2" words=() word i=0 command file="" presets_too=false previous=""
    read -ra words <<<"$3"
    # The words as the shell would see them, less quotes, brackets and the punctuation of prose.
    for i in "${!words[@]}"; do
        word="${words[i]}"
        word="${word#[\"\'\[(]}" word="${word%[\"\'\]),.:]}"
        word="${word%[\"\'\]),.:]}"
        words[i]="$word"
    done
    i=0
    while ((i < ${#words[@]})) && [[ "${words[i]}" =~ ^(([A-Za-z_][A-Za-z0-9_]*)=.*|sudo|env|exec)$ ]]; do
        [[ -z "${BASH_REMATCH[2]}" ]] || check_environment "$page" "$line" "${BASH_REMATCH[2]}"
        i=$((i + 1))
    done
    command="${words[i]:-}"
    if [[ "$command" =~ ^((scripts|targets|proof)/.*\.sh|[a-z0-9-]+\.sh|\.ci/run)$ ]]; then
        file="$(script_file "$command")"
        # A path is checked below; a bare name may be proof/'s, once proof/ is gone.
        if [[ -z "$file" && "$command" != */* ]] && $proof; then
            report "$page" "$line" "$command is a script in none of scripts/, targets/ and proof/"
        fi
        if [[ -n "$file" ]] && grep -qE "$command \[?PRESET|scripts/${file##*/} \[?PRESET" "$file"; then
            presets_too=true
        fi
    fi
    for word in "${words[@]}"; do
        if [[ "$word" =~ ^-D([A-Za-z_][A-Za-z0-9_]*)(:[A-Z]+)?= ]]; then
            check_variable "$page" "$line" "${BASH_REMATCH[1]}"
        elif [[ "$word" =~ ^(\./)?(\.ci|\.vscode|cmake|docs|proof|scripts|source|targets|tests)/ ]]; then
            check_path "$page" "$line" "$word"
        fi
        if [[ "$previous" == --preset && -n "$word" ]]; then
            is_preset "$word" || report "$page" "$line" "there is no preset named \"$word\" (cmake --list-presets=all)"
        elif [[ "$word" == --preset=* ]]; then
            is_preset "${word#--preset=}" || report "$page" "$line" "there is no preset named \"${word#--preset=}\""
        fi
        if [[ -n "$file" && "$word" != "$command" ]]; then
            if [[ "$word" =~ ^--[a-z][a-z0-9-]*$ ]] && ! takes_option "$file" "$word"; then
                report "$page" "$line" "$file takes no option $word"
            elif $presets_too && [[ "$previous" != -* && "$word" =~ ^[a-z][a-z0-9-]*$ ]] && ! is_preset "$word"; then
                report "$page" "$line" "$file is given \"$word\", which is no preset (cmake --list-presets=all)"
            fi
        fi
        previous="$word"
    done
}

for page in "${pages[@]}"; do
    # Read whole first, so that a failure to read the page stops the check.
    records="$(extract "$page")"
    while IFS=$'\t' read -r line kind text; do
        case "$kind" in
        link) check_link "$page" "$line" "$text" ;;
        preset) is_preset "$text" || report "$page" "$line" "there is no preset named \"$text\" (cmake --list-presets=all)" ;;
        figure) report "$page" "$line" "\"$text\" is a measured figure, whose one place is proof/bench/RESULTS.md; point there" ;;
        floor) check_floor "$page" "$line" $text ;;
        default) check_default "$page" "$line" $text ;;
        script-default) check_script_default "$page" "$line" "${text%%$'\t'*}" "${text#*$'\t'}" ;;
        list) check_list "$page" "$line" "$text" ;;
        code)
            text="${text//&&/;}" text="${text//||/;}" text="${text//|/;}"
            IFS=';' read -ra commands <<<"$text"
            for command in "${commands[@]}"; do
                check_command "$page" "$line" "$command"
            done
            ;;
        esac
    done <<<"$records"
done

where="with proof/ there"
$proof || where="with proof/ deleted"
if ((failures > 0)); then
    echo "docs-check: $failures stale names in README.md and docs/, $where" >&2
    exit 1
fi
echo "docs-check: README.md and docs/ name only what the tree has, $where" >&2
