#!/usr/bin/env bash
# Cross-compiles the Windows build with mingw-w64 and works it through its
# windows under Wine, in a virtual X display and a throwaway Wine prefix; checks
# quillet-cli.exe against the Linux quillet-cli; then packs the Windows zip,
# checks its contents and starts the window from it.
#
#   scripts/test-win32.sh [--screenshot FILE.png | --measure]
#
# --screenshot also saves a picture of the running program, drawn by Wine in a
# desktop window of its own so that the title bar shows (needs ImageMagick).
# --measure times large runs on the window instead of checking (a few minutes)
# and prints their table: time, longest wait for WM_NULL, peak memory.
# Exits non-zero when the build or any check fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

screenshot=""
measure=""
if [[ ${1:-} == --screenshot ]]; then
    screenshot=$(realpath -m "${2:?--screenshot needs a file name}")
elif [[ ${1:-} == --measure ]]; then
    measure=1
fi

"$root/scripts/install-deps.sh" win32

build=${QUILLET_WIN32_BUILD_DIR:-$root/build/win32}
echo "== Windows build in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
cmake --build "$build" --target quillet quillet-cli cli_console_checks win32_driver windows_zip
program_dir="$build/shell/win32"

# The Linux quillet-cli, whose output the Windows one must match.
host_build=${QUILLET_WIN32_HOST_BUILD_DIR:-$root/build/win32-host}
echo "== Linux quillet-cli in $host_build"
cmake -S "$root" -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUILLET_BUILD_APP=OFF -DQUILLET_BUILD_TESTS=OFF
cmake --build "$host_build" --target quillet-cli
zip=$(sed -n 's/^QUILLET_WINDOWS_ZIP:INTERNAL=//p' "$build/CMakeCache.txt")

# Wine takes its ANSI code page from the locale; zh_CN gives code page 936,
# the one the program's texts are in.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    localedef -i zh_CN -c -f UTF-8 zh_CN.UTF-8
fi
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
# No .NET or HTML engine: asking to download them would stall a headless run.
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=""
cleanup() {
    timeout 30 wineserver -k >/dev/null 2>&1 || true
    if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
if [[ ! -s $work/display ]]; then
    echo "Xvfb did not start:"
    cat "$work/xvfb.log"
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

echo "== Wine prefix in $WINEPREFIX"
timeout 300 wineboot -i
# The dialogs ask for 宋体 (SimSun); a Ming face like it gives them the metrics
# and look they have on Windows, whichever sans CJK fonts happen to be installed.
for face in 宋体 SimSun; do
    timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
        /v "$face" /d "AR PL UMing CN" /f >/dev/null
done

if [[ -n $measure ]]; then
    echo "== timing quillet.exe (load: $(cut -d' ' -f1-3 /proc/loadavg))"
    timeout 3600 wine "$program_dir/win32_driver.exe" --measure
    exit
fi

echo "== driving quillet.exe"
status=0
timeout 900 wine "$program_dir/win32_driver.exe" || status=$?

echo "== quillet-cli.exe against the Linux quillet-cli"
cli_status=0
timeout 900 "$root/scripts/test-win32-cli.sh" "$build/cli/quillet-cli.exe" \
    "$host_build/cli/quillet-cli" "$work/cli" || cli_status=$?
((status != 0)) || status=$cli_status

echo "== the zip: $(basename "$zip")"
zip_status=0
"$root/scripts/check-windows-zip.sh" "$zip" "$work/unzipped" || zip_status=$?
((status != 0)) || status=$zip_status

if [[ -n $screenshot ]]; then
    timeout 120 wine explorer /desktop=Quillet,800x600 "$program_dir/quillet.exe" &
    # Wait for the desktop to be drawn, then a moment for the dialog on it.
    for _ in $(seq 60); do
        sleep 1
        import -window root -crop 800x600+0+0 +repage "$screenshot"
        [[ $(convert "$screenshot" -format '%[fx:mean>0.1]' info:) == 1 ]] && break
    done
    sleep 3
    import -window root -crop 800x600+0+0 +repage "$screenshot"
    echo "Screenshot: $screenshot"
fi

if ((status != 0)); then
    echo "Windows build checks FAILED (status $status)"
fi
exit "$status"
