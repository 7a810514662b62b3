#!/usr/bin/env bash
# Drives the bash completion as bash would: COMP_WORDS and COMP_CWORD set for a
# command line whose last word is being completed, then the function called.
# usage: completion_test.sh COMPLETION_FILE
set -u
export LC_ALL=C
source "$1"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
touch -- 'in put.txt' other.b64 -dash
mkdir sub

failures=0

# Prints the completions of the words given, the last one being completed,
# sorted and on one line.
complete_words() {
    COMP_WORDS=(quillet-cli "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _quillet_cli 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd'|'
}

expect() {
    local want=$1
    shift
    local got
    got=$(complete_words "$@")
    if [[ $got != "$want" ]]; then
        echo "FAILED: quillet-cli $* gives [$got], not [$want]"
        failures=$((failures + 1))
    fi
}

files='-dash|in put.txt|other.b64|sub'
conversion_options='--|--help|--output|-h|-o'

expect '--help|--version|base64-decode|base64-encode|md5|md5sum|qp-decode|qp-encode' ''
expect 'qp-decode|qp-encode' qp
expect 'md5|md5sum' md5
expect '--help|--version' --
expect "$files" base64-decode ''
expect 'in put.txt' md5 in
expect "$conversion_options" base64-decode -
expect '--output' qp-encode --o
expect "$files" base64-decode -o ''
expect 'other.b64' base64-encode in -o o
expect "$files" qp-decode --output ''
# After "--" a dash starts a file name.
expect '-dash' base64-decode -- -
expect '-dash' qp-encode -o out -- -
# The word after -o is its file name, even "--".
expect "$conversion_options" base64-decode -o -- -
expect '--ignore-missing' md5sum --i
expect '--status|--strict' md5sum -c --st
expect '--tag|--text' md5sum --t
expect "$files" md5sum --tag ''
expect "$files" md5sum -c ''
expect '' no-such-command ''

if ((failures > 0)); then
    echo "$failures completion cases failed"
    exit 1
fi
echo "all completion cases passed"
