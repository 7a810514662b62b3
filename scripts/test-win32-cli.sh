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

# md5sum names a file and then the system's reason: "quillet-cli: NAME:
# REASON". Where a Linux line ends in one of the reasons its tests meet, the
# Windows line must name the same file, with a reason of its own (no full
# stop); both become "NAME: (reason)". False when a Windows reason is missing.
same_names_for_reasons() {
    python3 - "$1" "$2" <<'EOF'
import re, sys
linux_path, windows_path = sys.argv[1:]
linux = open(linux_path, "rb").read().split(b"\n")
windows = open(windows_path, "rb").read().split(b"\n")
if len(linux) != len(windows):
    sys.exit(0)  # the comparison after this tells
pattern = re.compile(rb"^(quillet-cli: .*): (No such file or directory|Is a directory|Permission denied)\r$")
for i, line in enumerate(linux):
    found = pattern.match(line)
    if not found:
        continue
    named = found.group(1) + b": "
    reason = windows[i][len(named):]
    if not windows[i].startswith(named):
        continue
    if reason.rstrip(b"\r") == b"" or reason.endswith((b".\r", b"\xa1\xa3\r")):
        sys.exit(1)
    linux[i] = windows[i] = named + b"(reason)\r"
open(linux_path, "wb").write(b"\n".join(linux))
open(windows_path, "wb").write(b"\n".join(windows))
EOF
}

# Runs both programs with the same arguments and standard input (a file name,
# or empty for none) and compares exit code, standard output and standard
# error. For failures the system's reason, in its own words, differs between
# the systems; `reason` says to compare the text before it only, `named`
# the same for md5sum's messages (see same_names_for_reasons).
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
    elif [[ $reason == named ]]; then
        if ! same_names_for_reasons "$out/linux.err.936" "$out/windows.err"; then
            fail "$what: a file's reason missing, or ending in a full stop: $(iconv -f CP936 -t UTF-8 <"$out/windows.err")"
            return
        fi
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
set +e
cat "$in/binary.bin" | wine "$exe" base64-encode 2>"$out/piped-encode.err" |
    wine "$exe" base64-decode >"$out/piped.bin" 2>"$out/piped-decode.err"
piped=("${PIPESTATUS[@]}")
set -e
check "a pipe in and a pipe out, through encode and decode, give the bytes back" \
    test "${piped[*]}" = "0 0 0" -a "$(cmp -s "$in/binary.bin" "$out/piped.bin" && echo same)" = same
# Say what each side of the pipe did, should that check ever fail.
if [[ ${piped[*]} != "0 0 0" ]] || ! cmp -s "$in/binary.bin" "$out/piped.bin"; then
    echo "   exit statuses ${piped[*]}; $(stat -c %s "$out/piped.bin") bytes back of $(stat -c %s "$in/binary.bin")"
    sed 's/^/   encode: /' "$out/piped-encode.err"
    sed 's/^/   decode: /' "$out/piped-decode.err"
fi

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
"$linux" base64-encode "$in/large.bin" -o "$out/linux.result"
cp "$in/large.bin" "$out/self.bin"
wine "$exe" base64-encode out/self.bin -o 'out\self.bin' 2>/dev/null || true
check "the input named as the output becomes its encoding" cmp -s "$out/linux.result" "$out/self.bin"
cp "$in/large.bin" "$out/linked.bin"
ln "$out/linked.bin" "$out/link.bin"
wine "$exe" base64-encode out/linked.bin -o out/link.bin 2>/dev/null || true
check "the input as the output through a hard link becomes its encoding" \
    cmp -s "$out/linux.result" "$out/linked.bin"
check "no temporary file is left after writing the input" no_leftovers "$out"
rm -f "$out/self.bin" "$out/linked.bin" "$out/link.bin"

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

echo "-- md5sum"
# Files of every length 0 to 199 and a few MiB among them: more files than
# all workers' lanes, lanes refilled as files end, in argument order.
mkdir -p "$in/many"
python3 - "$in/many" <<'EOF'
import os, random, sys
random.seed(15)
data = bytes(random.getrandbits(8) for _ in range(4096))
for n in range(200):
    open(os.path.join(sys.argv[1], f"f{n:03d}"), "wb").write(data[n * 7 % 3000:][:n])
EOF
many=()
for n in $(seq 0 199); do many+=("in/many/f$(printf '%03d' $(((n * 37) % 200)))"); done
same_as_linux "md5sum of several files: empty, CR LF text, binary, a few MiB" "" no \
    md5sum in/empty in/hello.txt in/mail.txt in/binary.bin in/large.bin
same_as_linux "md5sum of 200 files and a large one, in argument order" "" no \
    md5sum "${many[@]:0:100}" in/large.bin "${many[@]:100}"
same_as_linux "md5sum of standard input" "$in/large.bin" no md5sum
same_as_linux "md5sum of \"-\" among files; a second \"-\" finds it read" "$in/binary.bin" no \
    md5sum in/hello.txt - in/mail.txt -
same_as_linux "md5sum --tag" "$in/mail.txt" no md5sum --tag in/empty - in/large.bin
same_as_linux "md5sum -b" "" no md5sum -b in/hello.txt in/binary.bin
same_as_linux "md5sum -z ends lines with NUL" "" no md5sum -z in/hello.txt in/empty
same_as_linux "md5sum of a missing file and a folder, among good ones" "" named \
    md5sum in/hello.txt in/missing in in/empty
same_as_linux "md5sum: an empty name is a missing file, not standard input" "$in/hello.txt" \
    named md5sum '' in/hello.txt
same_as_linux "md5sum --help" "" no md5sum --help
same_as_linux "md5sum: an unknown option" "" no md5sum -x in/hello.txt
same_as_linux "md5sum: --tag with -c" "" no md5sum --tag -c in/hello.txt
same_as_linux "md5sum: --quiet without -c" "" no md5sum --quiet in/hello.txt

# Lists as coreutils md5sum writes them, then changed by hand.
md5sum in/empty in/hello.txt in/mail.txt in/binary.bin in/large.bin "${many[@]}" >"$in/good.md5"
md5sum --tag in/hello.txt in/large.bin >"$in/tag.md5"
sed 's/$/\r/' "$in/good.md5" >"$in/crlf.md5"
{
    echo "# made by hand"
    md5sum in/hello.txt in/empty
    md5sum in/mail.txt | sed 's/^[0-9a-f]/0/'
    echo "d41d8cd98f00b204e9800998ecf8427e  in/missing"
    echo "d41d8cd98f00b204e9800998ecf8427e  in/gone/away"
    echo "not a checksum line"
    md5sum --tag in/large.bin
    echo "d41d8cd98f00b204e9800998ecf8427e  in"
} >"$in/mixed.md5"
printf 'junk\n\n# only a comment\n' >"$in/junk.md5"
{
    echo "d41d8cd98f00b204e9800998ecf8427e  in/missing"
    md5sum in/hello.txt
} >"$in/some-missing.md5"
same_as_linux "md5sum -c: every line OK" "" no md5sum -c in/good.md5
same_as_linux "md5sum -c of BSD-style lines" "" no md5sum -c in/tag.md5
same_as_linux "md5sum -c of a list with CR LF line ends" "" no md5sum -c in/crlf.md5
same_as_linux "md5sum -c of several lists" "" no md5sum -c in/tag.md5 in/good.md5
same_as_linux "md5sum -c: OK, FAILED, missing, a folder and a malformed line" "" named \
    md5sum -c in/mixed.md5
same_as_linux "md5sum -c -w names the malformed line" "" named md5sum -c -w in/mixed.md5
same_as_linux "md5sum -c --quiet" "" named md5sum -c --quiet in/mixed.md5
same_as_linux "md5sum -c --status" "" named md5sum -c --status in/mixed.md5
same_as_linux "md5sum -c --status of a good list" "" no md5sum -c --status in/good.md5
same_as_linux "md5sum -c --strict fails on a malformed line" "" named md5sum -c --strict in/mixed.md5
same_as_linux "md5sum -c --ignore-missing" "" named md5sum -c --ignore-missing in/mixed.md5
same_as_linux "md5sum -c --ignore-missing, one file there" "" no \
    md5sum -c --ignore-missing in/some-missing.md5
same_as_linux "md5sum -c of a list with no checksum line" "" no md5sum -c in/junk.md5
printf 'MD5 () = d41d8cd98f00b204e9800998ecf8427e\n' >"$in/empty-name.md5"
same_as_linux "md5sum -c: an empty name in a list is a missing file" "$in/empty" named \
    md5sum -c in/empty-name.md5
same_as_linux "md5sum -c of a missing list" "" named md5sum -c in/missing.md5
same_as_linux "md5sum -c of a list on standard input" "$in/crlf.md5" no md5sum -c
same_as_linux "md5sum -c of \"-\" naming standard input inside" "$in/good.md5" no \
    md5sum -c - in/tag.md5

# Names in the ANSI code page as they are; a Windows separator is escaped in a
# digest line, as any backslash, and -c reads it back.
cp "$in/hello.txt" "$in/清单 二.txt"
"$linux" md5sum "in/清单 二.txt" in/hello.txt | iconv -f UTF-8 -t CP936 >"$out/linux.out"
wine "$exe" md5sum "in/清单 二.txt" in/hello.txt >"$out/windows.out"
check "md5sum writes a Chinese name in the ANSI code page" cmp -s "$out/linux.out" "$out/windows.out"
status=0
wine "$exe" md5sum 'in\hello.txt' 'in\清单 二.txt' >"$out/backslash.md5"
wine "$exe" md5sum -c out/backslash.md5 >"$out/windows.out" || status=$?
printf 'in\\hello.txt: OK\nin\\清单 二.txt: OK\n' | iconv -f UTF-8 -t CP936 >"$out/expected.out"
check "md5sum escapes Windows separators and -c reads them back (exit $status)" \
    test "$status" = 0 -a "$(head -c1 "$out/backslash.md5")" = '\' \
    -a "$(cmp -s "$out/expected.out" "$out/windows.out" && echo same)" = same

# Windows shells leave "*" and "?" to the program.
"$linux" md5sum in/many/f1?5 in/many/f00* | sort >"$out/linux.out"
wine "$exe" md5sum 'in/many/f1?5' 'in/many/f00*' | sort >"$out/windows.out"
check "md5sum expands \"*\" and \"?\" in names itself" cmp -s "$out/linux.out" "$out/windows.out"

echo "-- in a console: messages, Ctrl+C"
mkdir -p "$folder/interrupted"
status=0
timeout 120 wine "$console_checks" "$(winepath -w "$exe")" "$(winepath -w "$folder/interrupted")" || status=$?
check "the console checks pass (cli_console_checks.exe)" test "$status" = 0

echo "$checks checks, $failures failed"
((failures == 0))
