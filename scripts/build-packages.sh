#!/usr/bin/env bash
# Builds the Debian packages quillet and quillet-cli the Debian way
# (dpkg-buildpackage -us -uc -b) from a copy of the working tree, then checks
# them with lintian, desktop-file-validate and appstreamcli. The .deb files
# land in build/packages (or $QUILLET_PACKAGE_DIR).
#
#   scripts/build-packages.sh [--nocheck]
#
# --nocheck skips the test suites inside the package build, for runs that have
# just passed them in their own build. Run as root on Debian 12.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${QUILLET_PACKAGE_DIR:-$root/build/packages}

# dpkg-buildpackage, dpkg-checkbuilddeps and apt-get build-dep all read the
# profile from the environment.
if [[ ${1:-} == --nocheck ]]; then
    export DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" DEB_BUILD_PROFILES=nocheck
fi

"$root/scripts/install-deps.sh" package

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
source="$out/quillet-$version"
rm -rf "$out"
mkdir -p "$source"
# The tracked and new files as they are now, without build folders.
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} sh -c '[ -e "$1" ] && printf "%s\0" "$1"' _ {} |
    tar --null -T - -cf -) | tar -C "$source" -xf -

if ! (cd "$source" && dpkg-checkbuilddeps 2>/dev/null); then
    echo "== build dependencies"
    DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq -o DPkg::Lock::Timeout=600 "$source" >/dev/null
fi

echo "== dpkg-buildpackage in $source"
(cd "$source" && dpkg-buildpackage -us -uc -b)

changes=("$out"/quillet_"${version}"_*.changes)
echo "== lintian"
lintian --fail-on error,warning --display-info --pedantic "${changes[@]}"

echo "== desktop entry and AppStream metainfo"
unpacked="$out/unpacked"
dpkg-deb -x "$out"/quillet_"${version}"_*.deb "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/quillet.desktop"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
rm -rf "$unpacked" "$source"

ls -l "$out"/*.deb
