#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quillet need,
# only those that are missing. Run as root on Debian 12.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config git
    # tests, fuzzing and benchmarks
    libgtest-dev libgmock-dev clang libclang-rt-14-dev libbenchmark-dev clang-format
    # checks of the manual page: groff and lexgrog render and parse it, mandoc lints it
    groff-base man-db mandoc
    # the Qt window shell; fontconfig picks its fallback for the dialog font
    qt6-base-dev libgl-dev libfontconfig-dev qt6-translations-l10n
    # a CJK serif font for the dialog texts, and a display for headless runs
    fonts-arphic-uming xvfb xauth
    # the Windows build: mingw-w64 with its windres, and Wine to run it, under a
    # zh_CN locale (code page 936); fonts-wine has the glyphs of Wine's title bars
    g++-mingw-w64-x86-64-win32 wine wine64 locales fonts-wine
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
