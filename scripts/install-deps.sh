#!/usr/bin/env bash
# Installs the Debian packages that one task needs, only those that are
# missing. Run as root on Debian 12.
#
#   scripts/install-deps.sh [LIST...]      (no LIST: run)
#
#   run         building the window and the command line, and running them
#   test        the test suites, the sanitizer and fuzz builds, the benchmarks
#   win32       the Windows build, its zip and the checks under Wine
#   package     the Debian packages, their checks and the clean-system install test
#   screenshot  pictures of the window (scripts/screenshot.sh)
set -euo pipefail

run=(
    cmake ninja-build g++ pkg-config
    # the Qt window shell; fontconfig picks its fallback for the dialog font;
    # Qt's own texts in Chinese
    qt6-base-dev libgl-dev libfontconfig-dev qt6-translations-l10n
    # a CJK serif font for the dialog texts
    fonts-arphic-uming
)
test=(
    git clang-format libgtest-dev libgmock-dev clang libclang-rt-14-dev libbenchmark-dev
    # the output-file cases on real mounts: setfacl, chattr, mkfs.ext4 and debugfs
    acl e2fsprogs
    # checks of the manual page: groff and lexgrog render and parse it, mandoc lints it
    groff-base man-db mandoc
    # a display for the headless GUI runs
    xvfb xauth
    # llvm-symbolizer, which names the functions and lines in sanitizer and fuzzer reports
    llvm
)
win32=(
    # mingw-w64 with its windres, and Wine to run it, under a zh_CN locale (code
    # page 936); fonts-wine has the glyphs of Wine's title bars
    g++-mingw-w64-x86-64-win32 wine wine64 locales fonts-wine
    xvfb xauth xdotool zip unzip binutils
)
package=(
    debhelper dpkg-dev fakeroot lintian desktop-file-utils appstream
    # the clean-system install test: a Debian root, a display to start the
    # window on, fontconfig's fc-match and a screenshot of the window
    debootstrap xvfb xauth xdotool fontconfig imagemagick
)
screenshot=(xvfb xauth imagemagick xdotool openbox x11-utils)

packages=()
for list in "${@:-run}"; do
    case $list in
        run) packages+=("${run[@]}") ;;
        test) packages+=("${test[@]}") ;;
        win32) packages+=("${win32[@]}") ;;
        package) packages+=("${package[@]}") ;;
        screenshot) packages+=("${screenshot[@]}") ;;
        *)
            echo "install-deps.sh: unknown list \"$list\"" >&2
            exit 2
            ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi
