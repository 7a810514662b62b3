#!/usr/bin/env bash
# The clean-system install test: builds the Debian packages, makes a minimal
# Debian 12 root with debootstrap, installs both .deb files there with
# apt-get install ./..., as a user would, and checks that
#   - only runtime packages come in, and quillet-cli brings no Qt;
#   - quillet-cli --version names the version, and a Base64 round trip and an
#     MD5 digest give the right bytes;
#   - the window starts on a virtual display and its Chinese texts get a font
#     that has their glyphs (the one fontconfig resolves for the dialog's 宋体);
#   - purging both leaves no file behind.
# The root and the debootstrap cache live under build/; the root is removed at
# the end, the cache is kept for the next run.
#
#   scripts/test-packages.sh [--nocheck]     (--nocheck: passed to build-packages.sh)
#
# Needs network access to the Debian archive. Run as root on Debian 12.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
started=$SECONDS
# The archive this machine's apt already uses, so that the test reaches
# whatever this network allows; QUILLET_DEBIAN_MIRROR and
# QUILLET_DEBIAN_SECURITY_MIRROR override it.
archive_of() {
    apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 2>/dev/null |
        awk -v suite="$1" '$1 == suite { print $2; exit }'
}
mirror=${QUILLET_DEBIAN_MIRROR:-$(archive_of bookworm)}
security_mirror=${QUILLET_DEBIAN_SECURITY_MIRROR:-$(archive_of bookworm-security)}
if [[ -z $mirror ]]; then
    echo "test-packages.sh: apt knows no archive for bookworm; set QUILLET_DEBIAN_MIRROR" >&2
    exit 1
fi

"$root/scripts/install-deps.sh" package
QUILLET_PACKAGE_DIR="$root/build/packages" "$root/scripts/build-packages.sh" "$@"
debs=("$root"/build/packages/quillet_*.deb "$root"/build/packages/quillet-cli_*.deb)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
version=${version%-*}

system="$root/build/clean-system"
cache="$root/build/debootstrap-cache"
work=$(mktemp -d)
xvfb_pid=""
# The root has the host's /dev and X socket folder bound into it: unmount
# everything first, and remove nothing while anything is still mounted there.
remove_system() {
    local mount
    { findmnt -rn -o TARGET | grep -F "$system/" || true; } | sort -r | while read -r mount; do
        umount "$mount" || umount -l "$mount" || true
    done
    if findmnt -rn -o TARGET | grep -qF "$system/"; then
        echo "test-packages.sh: $system still has mounts; not removing it" >&2
        return 1
    fi
    rm -rf --one-file-system "$system"
}
cleanup() {
    if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    remove_system || true
    rm -rf "$work"
}
trap cleanup EXIT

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
in_system() {
    chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

echo "== a minimal Debian 12 root in $system"
remove_system
mkdir -p "$cache"
debootstrap --variant=minbase --cache-dir="$cache" bookworm "$system" "$mirror" >"$work/debootstrap.log" ||
    {
        tail -n 30 "$work/debootstrap.log"
        exit 1
    }
cat >"$system/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
${security_mirror:+deb $security_mirror bookworm-security main}
SOURCES
mount -t proc proc "$system/proc"
mount --bind /dev "$system/dev"
mount --bind /dev/pts "$system/dev/pts"
in_system apt-get update -qq

# What is there before: the packages, and every file outside the places that
# apt, dpkg and running programs change by their nature.
snapshot() {
    in_system dpkg-query -W -f='${Package}\n' | sort >"$work/$1.packages"
    (cd "$system" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./run \
        -o -path ./tmp -o -path ./var/cache -o -path ./var/lib/apt -o -path ./var/lib/dpkg \
        -o -path ./var/log \) -prune -o -print | sort) >"$work/$1.files"
}
snapshot before

# Packages that a runtime has no use for: headers, compilers, build tools,
# documentation and debugging symbols.
build_only() {
    grep -E -- '-dev$|-dbg$|-dbgsym$|-doc$|^(gcc|g\+\+|cpp|clang|llvm)(-|$)|^(make|cmake|ninja-build|binutils|build-essential|dpkg-dev|debhelper|pkgconf|pkg-config)$' "$1" || true
}
installed_size_kib() {
    in_system dpkg-query -W -f='${Installed-Size}\n' "$@" | awk '{ sum += $1 } END { print sum }'
}

mkdir -p "$system/tmp/debs"
cp "${debs[@]}" "$system/tmp/debs/"

echo "== apt-get install ./quillet-cli_*.deb"
in_system apt-get install -y -qq ./tmp/debs/"$(basename "${debs[1]}")" >"$work/install-cli.log"
in_system dpkg-query -W -f='${Package}\n' | sort | comm -13 "$work/before.packages" - >"$work/cli.added"
echo "pulled in with quillet-cli: $(grep -vx quillet-cli "$work/cli.added" | tr '\n' ' ')"
check "quillet-cli pulls in no build-only package" test -z "$(build_only "$work/cli.added")"
check "quillet-cli pulls in no Qt" test -z "$(grep -E '^(libqt|qt6)' "$work/cli.added" || true)"

echo "== apt-get install ./quillet_*.deb"
in_system apt-get install -y -qq ./tmp/debs/"$(basename "${debs[0]}")" >"$work/install-window.log"
in_system dpkg-query -W -f='${Package}\n' | sort | comm -13 "$work/before.packages" - >"$work/all.added"
comm -13 "$work/cli.added" "$work/all.added" >"$work/window.added"
echo "pulled in with quillet: $(wc -l <"$work/window.added") packages," \
    "$(installed_size_kib $(cat "$work/window.added")) KiB installed" \
    "(each with its size in $root/build/clean-system-packages.txt)"
in_system dpkg-query -W -f='${Installed-Size}\t${Package}\n' $(cat "$work/window.added") |
    sort -rn >"$root/build/clean-system-packages.txt"
build_only "$work/window.added" >"$work/window.build-only"
check "quillet pulls in no build-only package $(tr '\n' ' ' <"$work/window.build-only")" \
    test ! -s "$work/window.build-only"
echo "installed sizes: quillet $(installed_size_kib quillet) KiB, quillet-cli $(installed_size_kib quillet-cli) KiB"

echo "== quillet-cli"
# Its first line; the second names the kernels this processor runs.
check "quillet-cli --version says \"quillet-cli $version\"" \
    test "$(in_system quillet-cli --version | head -n1)" = "quillet-cli $version"
head -c 1000003 /dev/urandom >"$system/tmp/input"
in_system quillet-cli base64-encode /tmp/input -o /tmp/input.b64
in_system quillet-cli base64-decode /tmp/input.b64 -o /tmp/output
check "Base64 round trip gives the input back" cmp -s "$system/tmp/input" "$system/tmp/output"
check "Base64 is what coreutils reads" \
    cmp -s "$system/tmp/input" <(tr -d '\r' <"$system/tmp/input.b64" | base64 -d)
check "MD5 digest matches md5sum" \
    test "$(in_system quillet-cli md5 /tmp/input)" = "$(md5sum <"$system/tmp/input" | cut -c1-32)"

echo "== the window on a virtual display"
mkdir -p "$system/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$system/tmp/.X11-unix"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
display=":$(head -n1 "$work/display")"
mkdir -p "$system/tmp/runtime" && chmod 700 "$system/tmp/runtime"
chroot "$system" env -i PATH=/usr/bin:/bin HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime \
    XDG_CACHE_HOME=/tmp/cache LANG=C.UTF-8 DISPLAY="$display" quillet 2>"$work/quillet.log" &
program_pid=$!
window=$(DISPLAY=$display timeout 60 xdotool search --sync --onlyvisible --name '^Quillet$' 2>/dev/null |
    head -n1) || true
check "the window opens" test -n "$window"
screenshot="$root/build/clean-system-window.png"
if [[ -n $window ]]; then
    sleep 1
    DISPLAY=$display import -window "$window" "$screenshot" && echo "screenshot: $screenshot"
fi
check "the program is still running" kill -0 "$program_pid"
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true

# The dialog asks for 宋体 with Song faces after it and the language zh-cn; the
# face fontconfig picks must have a glyph for every Chinese character of the
# dialogs, or they show as empty boxes.
characters=$(grep -o '"[^"]*"' "$root/res/quillet.rc" | tr -d '"\n' | iconv -f UTF-8 -t UTF-32LE |
    od -An -v -tx4 --endian=little | tr -s ' ' '\n' | sed 's/^0*//' |
    grep -E '^([0-9a-f]{3,}|[89a-f][0-9a-f])$' | sort -u | tr '\n' ' ')
picked=$(in_system fc-match -f '%{family[0]}' \
    '宋体,SimSun,AR PL UMing CN,AR PL UMing,Noto Serif CJK SC,Source Han Serif SC,serif:lang=zh-cn')
echo "fontconfig picks \"$picked\" for 宋体"
covering=$(in_system fc-list ":charset=$characters" family)
check "\"$picked\" has every Chinese character of the dialogs" grep -qF "$picked" <<<"$covering"

echo "== purge"
in_system dpkg-query -L quillet quillet-cli | sort -u >"$work/ours.files"
in_system apt-get purge -y -qq --autoremove quillet quillet-cli >"$work/purge.log"
snapshot after
check "purging leaves the packages as they were" cmp -s "$work/before.packages" "$work/after.packages"
our_leftovers() {
    while read -r path; do
        [[ -e $system$path && ! -d $system$path ]] && echo "$path"
    done <"$work/ours.files"
    grep -i quillet "$work/after.files" || true
}
check "no file of quillet or quillet-cli is left $(our_leftovers | tr '\n' ' ')" \
    test -z "$(our_leftovers)"
# The window's recommended desktop libraries bring in systemd (GTK's settings
# store dconf needs a D-Bus session bus: dbus-user-session, libpam-systemd).
# Purged, systemd leaves what it set up for the system: the machine id, the
# /etc/mtab link, its state folders and, from its tmpfiles provisioning,
# /root/.ssh; adding its system users leaves backups of the shadow files.
# Anything else is a leftover of ours.
comm -13 "$work/before.files" "$work/after.files" |
    grep -vxE '\./etc/(machine-id|mtab|shadow-|gshadow-)|\./root/\.ssh|\./var/lib/(private|systemd/coredump|systemd/pstore)' \
        >"$work/leftovers" || true
check "purging leaves no other file behind $(tr '\n' ' ' <"$work/leftovers")" test ! -s "$work/leftovers"
check "purging takes away nothing that was there" \
    test -z "$(comm -23 "$work/before.files" "$work/after.files")"

echo "clean-system install test: $((SECONDS - started)) s"
if ((failures)); then
    echo "Clean-system install test FAILED: $failures"
    exit 1
fi
echo "Clean-system install test passed."
