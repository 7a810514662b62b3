#!/usr/bin/env bash
# The output box's goals, measured on the real window (bench/window_box_bench.cpp):
# a 100 MiB file converted into the box against the same conversion written to
# a file by the same window, alternating the two and keeping the best time of
# each; peak memory of the box runs against the input plus twice the result;
# Ctrl+A, Ctrl+C of a 240 MiB box.
#   bench/window_box.sh [BUILD_DIR] [RUNS]
# BUILD_DIR (default build/bench-release) is configured as a Release build with
# the benchmarks. Environment: QUILLET_BENCH_MIB (default 100), the input size;
# QUILLET_COPY_MIB (default 240), the size of the copied box; QUILLET_BENCH_DIR,
# where the files go (default: a new folder under TMPDIR).
set -euo pipefail
export LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/bench-release}")
runs=${2:-3}
size_mib=${QUILLET_BENCH_MIB:-100}
copy_mib=${QUILLET_COPY_MIB:-240}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF \
    -DQUILLET_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target window_box_bench >/dev/null
bench=$build/bench/window_box_bench

work=${QUILLET_BENCH_DIR:-$(mktemp -d)}
cleanup() { [[ -n ${QUILLET_BENCH_DIR:-} ]] || rm -rf "$work"; }
trap cleanup EXIT
input=$work/input.bin
head -c $((size_mib << 20)) /dev/urandom >"$input"
sync

# best of $runs for each side, alternating:
# "seconds before_kib peak_kib result_bytes cpu_seconds"
best() { sort -n | head -1; }
best_cpu() { sort -n -k5 | head -1 | cut -d' ' -f5; }
printf '%-14s %8s %8s %7s %8s %8s %7s %9s %10s %10s\n' conversion box_s file_s ratio \
    box_cpu file_cpu ratio peak_MiB budget_MiB result_MiB
for command in base64-encode qp-encode; do
    box=() file=()
    for ((run = 0; run < runs; run++)); do
        box+=("$("$bench" box "$command" "$input" 2>/dev/null)")
        file+=("$("$bench" file "$command" "$input" "$work/out" 2>/dev/null)")
    done
    read -r box_s box_before box_peak result _ < <(printf '%s\n' "${box[@]}" | best)
    read -r file_s _ _ _ _ < <(printf '%s\n' "${file[@]}" | best)
    box_cpu=$(printf '%s\n' "${box[@]}" | best_cpu)
    file_cpu=$(printf '%s\n' "${file[@]}" | best_cpu)
    # Peak memory beyond what the open window held before the click.
    awk -v c="$command" -v b="$box_s" -v f="$file_s" -v bc="$box_cpu" -v fc="$file_cpu" \
        -v before="$box_before" -v peak="$box_peak" -v result="$result" \
        -v input=$((size_mib << 20)) 'BEGIN {
        printf "%-14s %8.2f %8.2f %6.2fx %8.2f %8.2f %6.2fx %9.0f %10.0f %10.0f\n", c, b, f,
            b / f, bc, fc, bc / fc, (peak - before) / 1024, (input + 2 * result) / 1048576,
            result / 1048576 }'
done
rm -f "$work/out"

copies=()
for ((run = 0; run < runs; run++)); do copies+=("$("$bench" copy "$copy_mib" 2>/dev/null)"); done
read -r copy_s _ copy_peak _ _ < <(printf '%s\n' "${copies[@]}" | best)
printf 'Ctrl+A, Ctrl+C of a %d MiB box, clipboard text read back: %.2f s (peak %.0f MiB)\n' \
    "$copy_mib" "$copy_s" "$((copy_peak / 1024))"
