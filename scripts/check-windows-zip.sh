#!/usr/bin/env bash
# Checks the Windows zip as a user gets it: unpacks it into FOLDER, checks the
# names in it, the CR LF line ends of its texts, the version record of its
# programs and the DLLs they need, then runs quillet-cli.exe from there and
# starts quillet.exe and waits for its window.
# Runs inside the Wine prefix and display that scripts/test-win32.sh sets up.
#
#   scripts/check-windows-zip.sh ZIP FOLDER
set -euo pipefail
zip=${1:?usage: check-windows-zip.sh ZIP FOLDER}
folder=${2:?usage: check-windows-zip.sh ZIP FOLDER}

failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}

# quillet-<version>-windows-x86_64.zip
version=$(basename "$zip" | sed -n 's/^quillet-\(.*\)-windows-x86_64\.zip$/\1/p')
check "the zip's name carries a version ($(basename "$zip"))" test -n "$version"

rm -rf "$folder"
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"

listed=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
expected="LICENSE.txt README.txt quillet-cli.exe quillet.exe "
check "the zip holds ${expected% } and nothing else (has ${listed% })" test "$listed" = "$expected"

crlf_only() {
    # Every line ends in CR LF, the last one included.
    [[ -s $1 ]] && ! grep -q $'[^\r]$\|^$' "$1" && [[ $(tail -c 2 "$1" | od -An -tx1 | tr -d ' ') == 0d0a ]]
}
for text in README.txt LICENSE.txt; do
    check "$text has CR LF line ends" crlf_only "$folder/$text"
done
check "README.txt names version $version" grep -q "Quillet $version " "$folder/README.txt"

# The version record's strings are UTF-16; a value, as short as "1.0",
# follows its key.
version_text() {
    strings -el -n 3 "$1" | grep -A1 -x "$2" | tail -n1
}
for program in "$folder"/*.exe; do
    check "$(basename "$program") has product version $version" \
        test "$(version_text "$program" ProductVersion)" = "$version"
done

# Each program runs from the folder alone: it asks for no DLL that Windows
# itself does not have.
system_dlls=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll version.dll "
foreign_dlls() {
    local dll
    for dll in $(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'); do
        [[ $system_dlls == *" $dll "* ]] || printf '%s ' "$dll"
    done
}
for program in "$folder"/*.exe; do
    foreign=$(foreign_dlls "$program")
    check "$(basename "$program") needs no DLL beside Windows' own${foreign:+ (needs $foreign)}" \
        test -z "$foreign"
done

# The command line runs from the unpacked folder and names its version.
cli_version=$(cd "$folder" && wine quillet-cli.exe --version | head -n1) || true
check "quillet-cli.exe from the zip says \"quillet-cli $version\" (said \"$cli_version\")" \
    test "$cli_version" = "quillet-cli $version"

# The window opens from the unpacked folder.
wine "$folder/quillet.exe" &
program_pid=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Quillet$' 2>/dev/null | head -n1) || true
check "quillet.exe from the zip opens its window" test -n "$window"
# taskkill without /f asks the window to close, as its close button would.
timeout 60 wine taskkill /im quillet.exe >/dev/null 2>&1 || true
closed=1
for _ in $(seq 200); do
    kill -0 "$program_pid" 2>/dev/null || {
        closed=0
        break
    }
    sleep 0.1
done
check "quillet.exe closes when asked" test "$closed" = 0
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true

if ((failures)); then
    echo "Windows zip checks FAILED: $failures"
    exit 1
fi
echo "Windows zip checks passed."
