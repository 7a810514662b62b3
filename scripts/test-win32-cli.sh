#!/usr/bin/env bash
# Checks quillet-cli.exe under Wine against the Linux quillet-cli: every
# command on the same inputs gives the same bytes, through files and through
# standard input and output, and failures give the same texts (in code page
# 936, with the console's CR LF line ends) and exit codes, keep an old output
# file and leave no temporary file. Runs inside the Wine prefix that
# scripts/test-win32.sh sets up, with its zh_CN locale.
#
# Then cli_console_checks.exe, beside WINDOWS_EXE, runs it in a console: its
# messages there, and Ctrl+C in the middle of a run.
#
#   scripts/test-win32-cli.sh WINDOWS_EXE LINUX_PROGRAM FOLDER
set -euo pipefail
usage="usage: test-win32-cli.sh WINDOWS_EXE LINUX_PROGRAM FOLDER"
exe=${1:?$usage}
linux=${2:?$usage}
folder=${3:?$usage}
console_checks=$(dirname "$exe")/cli_console_checks.exe

failures=0
checks=0
pass() {
    checks=$((checks + 1))
    echo "ok: $1"
}
fail() {
    checks=$((checks + 1))
    failures=$((failures + 1))
    echo "FAILED: $1"
}
check() {
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

rm -rf "$folder"
mkdir -p "$folder/in" "$folder/out"
in=$folder/in
out=$folder/out
cd "$folder"

# The Linux program's texts as the Windows one prints them: code page 936, and
# standard error in text mode, so each line ends in CR LF.
as_windows_text() {
    iconv -f UTF-8 -t CP936 | sed 's/$/\r/'
}

# Runs both programs with the same arguments and standard input (a file name,
# or empty for none) and compares exit code, standard output and standard
# error. For failures the system's reason, in its own words, differs between
# the systems; `reason` says to compare the text before it only.
same_as_linux() {
    local what=$1 stdin=$2 reason=$3
    shift 3
    local stdin_file=${stdin:-/dev/null}
    local linux_status=0 windows_status=0
    "$linux" "$@" <"$stdin_file" >"$out/linux.out" 2>"$out/linux.err" || linux_status=$?
    wine "$exe" "$@" <"$stdin_file" >"$out/windows.out" 2>"$out/windows.err" || windows_status=$?
    as_windows_text <"$out/linux.err" >"$out/linux.err.936"
    if [[ $reason == reason ]]; then
        # "message (reason)", the reason without the system's full stop.
        if ! LC_ALL=C grep -q $' ([^()]*[^.\xa3])\r$' "$out/windows.err" ||
            LC_ALL=C grep -q $'\xa1\xa3)\r$' "$out/windows.err"; then
            fail "$what: no reason, or one ending in a full stop: $(iconv -f CP936 -t UTF-8 <"$out/windows.err")"
            return
        fi
        LC_ALL=C sed -i 's/ ([^()]*)\r$//' "$out/linux.err.936" "$out/windows.err"
    fi
    if [[ $linux_status != "$windows_status" ]]; then
        fail "$what: exit code $windows_status, Linux $linux_status"
    elif ! cmp -s "$out/linux.out" "$out/windows.out"; then
        fail "$what: standard output differs from Linux ($(wc -c <"$out/windows.out") against $(wc -c <"$out/linux.out") bytes)"
    elif ! cmp -s "$out/linux.err.936" "$out/windows.err"; then
        fail "$what: standard error differs: $(iconv -f CP936 -t UTF-8 <"$out/windows.err" | tr -d '\r' | head -n3)"
    else
        pass "$what (exit $windows_status)"
    fi
}

# No temporary file stays beside an output.
no_leftovers() {
    [[ -z $(find "$1" -name '*.tmp' -o -name 'qlt*') ]]
}

echo "-- inputs"
printf '' >"$in/empty"
printf 'Hello, world!\n' >"$in/hello.txt"
# Mail text with CR LF line ends, trailing blanks, long lines, "=" and
# non-ASCII bytes, which quoted-printable must escape.
python3 - "$in/mail.txt" <<'EOF'
import sys
lines = []
for i in range(3000):
    lines.append(f"Line {i}: price = {i * 7} \u00e9t\u00e9 \u6d4b\u8bd5 " + "x" * (i % 97) + " \t")
open(sys.argv[1], "wb").write("\r\n".join(lines).encode("utf-8") + b"\r\n")
EOF
# Every byte value, LF, CR and Ctrl+Z among them, which a text-mode stream
# would change or stop at.
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 64 + b"\n\r\n\x1a\r\x1a\n\x00")' >"$in/binary.bin"
# A few MiB, so that many pieces go through and the last one is short.
head -c $((3 * 1024 * 1024 + 12345)) /dev/urandom >"$in/large.bin"
"$linux" base64-encode "$in/large.bin" -o "$in/large.b64"
"$linux" base64-encode "$in/binary.bin" -o "$in/binary.b64"
"$linux" qp-encode "$in/mail.txt" -o "$in/mail.qp"
"$linux" qp-encode "$in/large.bin" -o "$in/large.qp"
# Base64 with LF line ends, as Unix tools write it.
base64 -w 64 "$in/large.bin" >"$in/large-lf.b64"
# Quoted-printable with soft line breaks and LF line ends.
printf 'caf=C3=A9 =\nau lait=3D=0D=0A\nsecond line=\r\nend' >"$in/soft.qp"

echo "-- each command, file to file, against Linux"
for command in base64-encode qp-encode md5; do
    for input in empty hello.txt mail.txt binary.bin large.bin; do
        same_as_linux "$command $input, to standard output" "" no "$command" "in/$input"
    done
done
for input in empty large.b64 large-lf.b64 binary.b64; do
    same_as_linux "base64-decode $input" "" no base64-decode "in/$input"
done
for input in empty mail.qp large.qp soft.qp; do
    same_as_linux "qp-decode $input" "" no qp-decode "in/$input"
done

echo "-- standard input and output carry bytes unchanged"
for command in base64-encode qp-encode md5; do
    same_as_linux "$command from standard input" "$in/binary.bin" no "$command"
    same_as_linux "$command from \"-\"" "$in/large.bin" no "$command" -
done
same_as_linux "base64-decode from standard input" "$in/binary.b64" no base64-decode
same_as_linux "qp-decode from standard input" "$in/mail.qp" no qp-decode -o -
wine "$exe" base64-decode <"$in/binary.b64" >"$out/binary.bin"
check "binary bytes (LF, CR, Ctrl+Z) come back whole through standard output" \
    cmp -s "$in/binary.bin" "$out/binary.bin"
status=0
cat "$in/binary.bin" | wine "$exe" base64-encode | wine "$exe" base64-decode >"$out/piped.bin" || status=$?
check "a pipe in and a pipe out, through encode and decode, give the bytes back" \
    test "$status" = 0 -a "$(cmp -s "$in/binary.bin" "$out/piped.bin" && echo same)" = same

echo "-- -o writes the file"
for command in base64-encode qp-encode md5; do
    "$linux" "$command" "$in/large.bin" -o "$out/linux.result"
    printf 'an older and much longer content than any result here could ever be%.0s' {1..40000} >"$out/target"
    status=0
    wine "$exe" "$command" "in/large.bin" -o "out/target" || status=$?
    check "$command -o replaces an existing, longer file with the result" \
        test "$status" = 0 -a "$(cmp -s "$out/linux.result" "$out/target" && echo same)" = same
done
rm -f "$out/target"
wine "$exe" base64-decode -o 'out\new.bin' 'in\large.b64'
check "base64-decode -o creates a new file, with Windows separators" cmp -s "$in/large.bin" "$out/new.bin"
check "no temporary file is left after success" no_leftovers "$out"

echo "-- file names in the ANSI code page"
cp "$in/mail.txt" "$in/报告 一.txt"
"$linux" qp-encode "$in/mail.txt" -o "$out/linux.result"
wine "$exe" qp-encode "in/报告 一.txt" -o "out/结果.qp"
check "a Chinese input and output name" cmp -s "$out/linux.result" "$out/结果.qp"
same_as_linux "a missing Chinese file name is named in the message" "" reason md5 "in/没有这个文件.txt"

echo "-- failures"
same_as_linux "a missing input file" "" reason base64-encode in/missing -o out/never
check "a missing input creates no output" test ! -e "$out/never"
same_as_linux "a folder as input" "" reason md5 in
same_as_linux "an output in a missing folder" "" reason md5 in/hello.txt -o out/missing/x
# Malformed input, near the start, at the end and far into a large input.
printf 'QQ ==' >"$in/space.b64"
printf 'QUJD\r\nRA\x80=' >"$in/high.b64"
{ cat "$in/large.b64"; printf '\r\nQUJ-RA==\r\n'; } >"$in/late.b64"
printf 'abc=4' >"$in/short.qp"
printf 'line one\r\nline =\x80 two\r\n' >"$in/bad.qp"
{ cat "$in/mail.qp"; printf 'tail = x\r\n'; } >"$in/late.qp"
for input in space.b64 high.b64 late.b64; do
    same_as_linux "malformed Base64 ($input) names where" "" no base64-decode "in/$input"
done
for input in short.qp bad.qp late.qp; do
    same_as_linux "malformed quoted-printable ($input) names where" "" no qp-decode "in/$input"
done
same_as_linux "malformed Base64 from standard input names where" "$in/late.b64" no base64-decode
printf 'the old content' >"$out/kept"
wine "$exe" base64-decode in/late.b64 -o out/kept 2>/dev/null || true
check "a failed decode keeps the old output file" test "$(cat "$out/kept")" = "the old content"
check "a failed decode leaves no temporary file" no_leftovers "$out"
# Root on Linux may write a read-only file, so this one has no Linux twin.
chmod a-w "$out/kept"
status=0
wine "$exe" md5 in/hello.txt -o out/kept 2>"$out/windows.err" || status=$?
printf '输出到文件[out/kept]失败！' | iconv -f UTF-8 -t CP936 >"$out/expected.err"
check "a read-only output file is refused with exit code 1 (got $status)" test "$status" = 1
check "a read-only output file is refused with the window's message" \
    cmp -s -n "$(wc -c <"$out/expected.err")" "$out/expected.err" "$out/windows.err"
check "the read-only output file keeps its content" test "$(cat "$out/kept")" = "the old content"
check "a refused output leaves no temporary file" no_leftovers "$out"
chmod u+w "$out/kept"

echo "-- usage"
same_as_linux "no arguments" "" no
same_as_linux "an unknown command" "" no encode in/hello.txt
same_as_linux "an unknown option" "" no md5 --fast in/hello.txt
same_as_linux "two inputs" "" no md5 in/hello.txt in/empty
same_as_linux "-o without a name" "" no md5 in/hello.txt -o
same_as_linux "--help" "" no --help
same_as_linux "md5 -h" "" no md5 -h
same_as_linux "--version" "" no --version

echo "-- in a console: messages, Ctrl+C"
mkdir -p "$folder/interrupted"
status=0
timeout 120 wine "$console_checks" "$(winepath -w "$exe")" "$(winepath -w "$folder/interrupted")" || status=$?
check "the console checks pass (cli_console_checks.exe)" test "$status" = 0

echo "$checks checks, $failures failed"
((failures == 0))
