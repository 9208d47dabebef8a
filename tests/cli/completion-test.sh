#!/bin/bash
# The bash completion of korvelin-cli and korvelin, called as bash calls it:
# COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT set for a line, the
# function `complete` registered run, and COMPREPLY compared. The cases run
# in plain bash, and again with the bash-completion package's own functions
# loaded when it is installed, which must not change any answer.
#
# usage: completion-test.sh FOLDER   (FOLDER holds korvelin-cli and korvelin)

set -u
scripts=$(cd "${1:?usage: completion-test.sh FOLDER}" && pwd) || exit 2
failures=0

# What completing the last of the given words offers, sorted and joined by
# "|" (a name may hold a space).
offered() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    local spec function
    spec=$(complete -p "$1" 2>/dev/null) || {
        echo "<no completion for $1>"
        return
    }
    function=${spec##*-F }
    function=${function%% *}
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd'|'
}

expect() {
    local want=$1
    shift
    local got
    got=$(offered "$@")
    if [[ $got != "$want" ]]; then
        printf 'FAIL (%s): completing "%s"\n  expected: %s\n  offered:  %s\n' \
            "$mode" "$*" "$want" "$got"
        failures=$((failures + 1))
    fi
}

run_cases() {
    # Commands and top-level options.
    expect 'join|store' korvelin-cli ''
    expect 'store' korvelin-cli st
    expect '--help|--version|-h' korvelin-cli -
    expect '' korvelin-cli frobnicate ''

    # Prefixes of options and values. (That each command offers the options
    # and values its help names is held by the manual page test.)
    expect '--explain' korvelin-cli store page.htm --ex
    expect '--match' korvelin-cli join a.htm b.htm --ma
    expect '--side-by-side' korvelin-cli join --si
    expect 'anti-left|anti-right' korvelin-cli join a.htm b.htm --match a
    # "--match=" and "--format=c": bash splits the word at "=".
    expect 'anti-left|anti-right|full|inner|left|right' korvelin-cli join a.htm b.htm --match =
    expect 'csv' korvelin-cli join a.htm b.htm --format = c

    # File names: HTML files and folders for FILE, every file after -o and
    # when no HTML file fits; never an option after "--".
    expect 'older|one.htm' korvelin-cli join o
    expect '-dash.htm|One Two.HTML|older|one.htm' korvelin-cli join one.htm ''
    expect 'other.txt' korvelin-cli join one.htm oth
    expect 'One Two.HTML' korvelin-cli store O
    expect 'older|one.htm|other.txt' korvelin-cli join a.htm b.htm -o o
    expect 'older|one.htm|other.txt' korvelin-cli join a.htm b.htm --output o
    expect '-dash.htm' korvelin-cli join -- -
    expect 'older/page.html' korvelin-cli join older/
    expect '.hidden.htm' korvelin-cli store .h

    # The wizard: its two files, and its options.
    expect '-dash.htm|One Two.HTML|older|one.htm' korvelin ''
    expect 'older|one.htm' korvelin one.htm o
    expect '--help|--version|-h' korvelin -
    expect '-dash.htm' korvelin -- -
}

folder=$(mktemp -d) || exit 2
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/files" && cd "$folder/files" || exit 2
touch one.htm 'One Two.HTML' other.txt ./-dash.htm .hidden.htm
mkdir older
touch older/page.html

mode='plain bash'
# shellcheck source=/dev/null
source "$scripts/korvelin-cli"
# shellcheck source=/dev/null
source "$scripts/korvelin"
run_cases

helpers=/usr/share/bash-completion/bash_completion
if [[ -r $helpers ]]; then
    (
        mode='with bash-completion'
        complete -r korvelin-cli korvelin
        # The package loads a completion by the command's name from a
        # completions folder, as it will find the installed files.
        export BASH_COMPLETION_USER_DIR="$folder/user"
        mkdir -p "$BASH_COMPLETION_USER_DIR/completions"
        cp "$scripts/korvelin-cli" "$scripts/korvelin" "$BASH_COMPLETION_USER_DIR/completions/"
        # shellcheck source=/dev/null
        source "$helpers"
        for command in korvelin-cli korvelin; do
            if ! __load_completion "$command"; then
                echo "FAIL ($mode): the completion of $command is not loaded by its name"
                failures=$((failures + 1))
            fi
        done
        run_cases
        exit "$failures"
    )
    failures=$?
else
    echo "bash-completion is not installed: its cases are skipped"
fi

if ((failures)); then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "all completion cases passed"
