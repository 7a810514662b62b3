#!/usr/bin/env bash
# The input box's freezes, measured on the real window on a virtual X display
# (bench/input_box_freeze_bench.cpp): for each action the longest time the
# window did not answer its event loop, the whole action's time, and the peak
# memory the action added, against twice the text (plus the result).
#   bench/input_box_freeze.sh [BUILD_DIR] [RUNS]
# BUILD_DIR (default build/bench-release) is configured as a Release build with
# the benchmarks. Each row runs RUNS times (default 3), each in a new process;
# the table gives the worst stall and the largest peak of the runs.
# Environment: QUILLET_BENCH_DIR, where the mail texts go (default: a new
# folder under TMPDIR).
set -euo pipefail
export LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/bench-release}")
runs=${2:-3}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF \
    -DQUILLET_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target input_box_freeze_bench >/dev/null
bench=$build/bench/input_box_freeze_bench

work=${QUILLET_BENCH_DIR:-$(mktemp -d)}
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    [[ -n ${QUILLET_BENCH_DIR:-} ]] || rm -rf "$work"
}
trap cleanup EXIT
for mib in 50 100; do "$bench" make "$work/mail$mib.txt" "$mib"; done

display=":$((190 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1

# One row: the worst of $runs runs of "stall seconds before_kib peak_kib bytes".
row() {
    local label=$1 text_mib=$2 result_mib=$3
    shift 3
    local results=()
    for ((run = 0; run < runs; run++)); do results+=("$("$bench" "$@" 2>/dev/null)"); done
    printf '%s\n' "${results[@]}" | awk -v label="$label" -v text="$text_mib" \
        -v result="$result_mib" '
        { if ($1 > stall) stall = $1; if ($2 > total) total = $2
          if ($4 - $3 > peak) peak = $4 - $3 }
        END { printf "%-44s %8.2f %8.2f %9.0f %10.0f\n", label, stall, total, peak / 1024,
              2 * text + result }'
}

printf '%-44s %8s %8s %9s %10s\n' action stall_s total_s peak_MiB budget_MiB
row "drop a 50 MiB mail text" 50 0 drop "$work/mail50.txt"
row "drop a 100 MiB mail text" 100 0 drop "$work/mail100.txt"
row "after the drop, type a letter, then MD5 (100 MiB)" 100 0 type-md5 "$work/mail100.txt"
row "paste 20 MiB" 20 0 paste 20
row "keys and typing in a 100 MiB box" 100 0 keys "$work/mail100.txt"
