#!/usr/bin/env bash
# Started where no window can open, the program says so in one line on
# standard error and ends with status 1, instead of Qt's abort.
#   no_display_test.sh PATH_TO_QUILLET
set -uo pipefail
program=$1
failures=0
check() {  # check WHAT ENV...
    local what=$1 err status
    shift
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 30 "$program" 2>&1 >/dev/null)
    status=$?
    if [[ $status -ne 1 || $(printf '%s\n' "$err" | wc -l) -ne 1 || $err != *"graphical session"* ]]; then
        echo "FAIL ($what): status $status, standard error:"
        printf '%s\n' "$err"
        failures=$((failures + 1))
    else
        echo "ok ($what): $err"
    fi
}
check "no display named"
check "X11 asked for by name" QT_QPA_PLATFORM=xcb
check "Wayland, then X11" "QT_QPA_PLATFORM=wayland;xcb"
# A display that is named but answers nobody.
check "a display that does not answer" QT_QPA_PLATFORM=xcb DISPLAY=:1999
exit $((failures > 0))
