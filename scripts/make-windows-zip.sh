#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 and packs the Windows zip,
# quillet-<version>-windows-x86_64.zip, in the build folder (build/win32, or
# $QUILLET_WIN32_BUILD_DIR). Prints the zip's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" win32 >&2

build=${QUILLET_WIN32_BUILD_DIR:-$root/build/win32}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >&2
cmake --build "$build" --target windows_zip >&2
sed -n 's/^QUILLET_WINDOWS_ZIP:INTERNAL=//p' "$build/CMakeCache.txt"
