#!/usr/bin/env bash
# Installs what is missing, builds Quillet and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF
cmake --build "$build"

program="$build/app/quillet"
if [[ ! -x "$program" ]]; then
    echo "Built the codecs and the front end; the window is not there yet."
    exit 0
fi
exec "$program"
