#!/usr/bin/env bash
# Starts Quillet on a virtual X display with a window manager and saves
# screenshots of its window: as it opens, with typed text Base64-encoded, and
# with both checkboxes ticked (file mode), with a 100 MiB file Base64-encoded
# into the output box, and with random bytes decoded into it. The window is
# driven from the keyboard as a user would drive it.
# Usage: scripts/screenshot.sh [out-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build/screenshots}" && cd "${1:-$root/build/screenshots}" && pwd)

"$root/scripts/install-deps.sh" run screenshot

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target quillet

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
pids=($!)
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# The root window is black and the window manager draws no desktop, so a trim
# leaves the window with its frame.
shoot() {
    sleep 0.5
    import -window root png:- | convert - -trim +repage "$out/$1"
    echo "saved $out/$1"
}

start() {
    QT_QPA_PLATFORM=xcb LANG=${LANG:-C.UTF-8} "$build/shell/qt/quillet" &
    pids+=($!)
    xdotool search --sync --onlyvisible --name '^Quillet$' >/dev/null
}

start
shoot quillet-start.png

# Focus starts in the input box. Its Tab order onwards: the output checkbox,
# the output box, then "Base64编码".
xdotool type --delay 20 'Hello, Quillet!'
xdotool key Return
xdotool type --delay 20 'Quoted-printable and MD5 too.'
xdotool key Tab Tab Tab space
shoot quillet-encoded.png

# Back to the input checkbox (the hidden file controls are skipped), tick it,
# name a file; then on to the output checkbox and do the same.
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab space
xdotool type --delay 20 '/tmp/input.txt'
xdotool key Tab Tab space
xdotool type --delay 20 '/tmp/output.txt'
shoot quillet-files.png

xdotool key Return  # Enter in a file name box presses "退出"
sleep 0.5

# A large result: a 100 MiB file Base64-encoded into the output box. From the
# input box, back to the input checkbox, tick it, name the file; then on past
# the browse button, the output checkbox and the output box to "Base64编码".
large=$(mktemp)
head -c $((100 << 20)) /dev/urandom >"$large"
start
xdotool key shift+Tab space
xdotool type --delay 5 "$large"
xdotool key Tab Tab Tab Tab space
sleep 3
shoot quillet-large-result.png
# Scrolled to its end, and the output box's focus shown.
xdotool key shift+Tab ctrl+End
shoot quillet-large-result-end.png
rm -f "$large"
xdotool key alt+F4
sleep 0.5

# A decoded attachment: the Base64 of 3,000 random bytes decoded into the box,
# where what does not decode shows one mark per byte. "Base64解码" is one Tab
# past "Base64编码".
encoded=$(mktemp)
head -c 3000 /dev/urandom | tr '\0' '\1' | base64 -w 76 >"$encoded"
start
xdotool key shift+Tab space
xdotool type --delay 5 "$encoded"
xdotool key Tab Tab Tab Tab Tab space
shoot quillet-random-bytes.png
rm -f "$encoded"
xdotool key alt+F4
sleep 0.5
