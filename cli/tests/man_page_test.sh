#!/usr/bin/env bash
# The manual page renders without a warning, names every command the program
# lists in its usage and every command the completion offers, and is
# installed with the completion.
# usage: man_page_test.sh MAN_PAGE COMPLETION_FILE QUILLET_CLI BUILD_FOLDER
set -u
page=$1
completion=$2
program=$3
build=$4
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

warnings=$(LC_ALL=C groff -man -Tutf8 -ww -z "$page" 2>&1)
[[ -z $warnings ]] || fail "groff warns: $warnings"
if command -v mandoc >/dev/null; then
    lint=$(mandoc -Tlint -Wwarning "$page" 2>&1)
    [[ -z $lint ]] || fail "mandoc warns: $lint"
fi
if command -v lexgrog >/dev/null; then
    lexgrog "$page" >/dev/null || fail "lexgrog finds no NAME section"
fi

text=$(LC_ALL=C groff -man -Tascii -P-cbou "$page" 2>/dev/null)
# The commands of the usage text: indented words under "commands:".
commands=$("$program" --help | sed -n '/^commands:/,/^$/s/^  \([a-z0-9-]*\) .*/\1/p')
[[ -n $commands ]] || fail "no commands found in the usage text"
for command in $commands md5sum; do
    grep -qw -- "$command" <<<"$text" || fail "the manual page lacks $command"
    grep -qw -- "$command" "$completion" || fail "the completion lacks $command"
done
for option in --output --help --version --tag --quiet --status --strict --ignore-missing; do
    grep -q -- "$option" <<<"$text" || fail "the manual page lacks $option"
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
if cmake --install "$build" --prefix "$prefix" >/dev/null; then
    cmp -s "$page" "$prefix/share/man/man1/quillet-cli.1" || fail "manual page not installed"
    cmp -s "$completion" "$prefix/share/bash-completion/completions/quillet-cli" ||
        fail "completion not installed"
else
    fail "cmake --install failed"
fi

((failures == 0)) || exit 1
echo "manual page checks passed"
