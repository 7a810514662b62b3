#!/usr/bin/env bash
# Compares the MD5 throughput of our digest (md5_file_bench, whole process)
# with `openssl md5` on one 256 MiB file held in the page cache. Runs the two
# alternately, keeps the best time of each and prints MiB/s and the ratio.
#   bench/md5_vs_openssl.sh [BUILD_DIR] [RUNS]
# BUILD_DIR (default build/bench) is configured and built as a Release build
# with the benchmarks when md5_file_bench is missing there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
runs=${2:-7}
size_mib=256

if ! command -v openssl >/dev/null; then
    echo "openssl is missing (apt-get install openssl)" >&2
    exit 1
fi
driver=$build/bench/md5_file_bench
if [[ ! -x $driver ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_APP=OFF \
        -DQUILLET_BUILD_TESTS=OFF -DQUILLET_BUILD_BENCHMARKS=ON >/dev/null
    cmake --build "$build" --target md5_file_bench -j2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/input.bin
head -c $((size_mib << 20)) /dev/urandom >"$file"

ours_digest=$("$driver" "$file" | cut -d' ' -f1)
theirs_digest=$(openssl md5 -r "$file" | cut -d' ' -f1)
if [[ $ours_digest != "$theirs_digest" ]]; then
    echo "digests differ: ours $ours_digest, openssl $theirs_digest" >&2
    exit 1
fi

# Wall time of one run in nanoseconds.
time_ns() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $((end - start))
}

best_ours=0
best_theirs=0
for ((run = 0; run < runs; ++run)); do
    t=$(time_ns "$driver" "$file")
    ((best_ours == 0 || t < best_ours)) && best_ours=$t
    t=$(time_ns openssl md5 "$file")
    ((best_theirs == 0 || t < best_theirs)) && best_theirs=$t
done

awk -v mib="$size_mib" -v ours="$best_ours" -v theirs="$best_theirs" -v runs="$runs" 'BEGIN {
    printf "MD5 of %d MiB, best of %d runs each (digest %s)\n", mib, runs, "'"$ours_digest"'"
    printf "  quillet md5_file_bench  %8.1f MiB/s  (%.3f s)\n", mib / (ours / 1e9), ours / 1e9
    printf "  openssl md5             %8.1f MiB/s  (%.3f s)\n", mib / (theirs / 1e9), theirs / 1e9
    printf "  ratio quillet/openssl   %8.3f\n", theirs / ours
}'
