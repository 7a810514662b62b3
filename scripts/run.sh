#!/usr/bin/env bash
# Installs what building and running the window need (nothing for the tests),
# builds Quillet and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" run

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF
cmake --build "$build"
exec "$build/shell/qt/quillet"
