#!/usr/bin/env bash
# How long the real window goes without answering (bench/window_stall_bench.cpp):
# a timer on the window's thread ticks every 5 ms, and each row reports the
# longest gap between its ticks, the whole action's time and the peak memory.
# Each row is a function of its own; more rows go beside them.
# The input box's rows drop, edit and paste mail texts on a virtual X display
# (Xvfb), with bench/input_box_freeze_bench.cpp.
#   bench/window_stall.sh [BUILD_DIR] [RUNS]
# BUILD_DIR (default build/bench-release) is configured as a Release build with
# the benchmarks. Of RUNS runs per row (default 1), the longest stall is shown.
# Environment: QUILLET_RESULT_BYTES (default 383000000), the input whose Base64
# is the 524 MB result; QUILLET_COPY_MIB (default 500), the box that is copied;
# QUILLET_BENCH_DIR, where the files go (default: a new folder under TMPDIR).
set -euo pipefail
export LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/bench-release}")
runs=${2:-1}
result_input_bytes=${QUILLET_RESULT_BYTES:-383000000}
copy_mib=${QUILLET_COPY_MIB:-500}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF \
    -DQUILLET_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target window_stall_bench >/dev/null
bench=$build/bench/window_stall_bench

work=${QUILLET_BENCH_DIR:-$(mktemp -d)}
cleanup() { [[ -n ${QUILLET_BENCH_DIR:-} ]] || rm -rf "$work"; }
trap cleanup EXIT

# Prints "stall_s whole_s before_kib peak_kib box_bytes paste_s" of the run
# with the longest stall.
worst() { sort -n -r | head -1; }

row() {  # row NAME STALL WHOLE BEFORE PEAK BUDGET_BYTES [NOTE]
    awk -v n="$1" -v s="$2" -v w="$3" -v b="$4" -v p="$5" -v budget="$6" -v note="${7:-}" \
        'BEGIN { printf "%-44s %8.2f %8.2f %9.0f %9.0f  %s\n", n, s, w, (p - b) / 1024,
                 budget / 1048576, note }'
}

output_result_row() {
    local input=$work/result-input.bin runs_out=()
    head -c "$result_input_bytes" /dev/urandom >"$input"
    for ((run = 0; run < runs; run++)); do
        runs_out+=("$("$bench" result base64-encode "$input" 2>/dev/null)")
    done
    rm -f "$input"
    read -r stall whole before peak result _ < <(printf '%s\n' "${runs_out[@]}" | worst)
    row "a $((result / 1000000)) MB result arriving in the output box" "$stall" "$whole" \
        "$before" "$peak" $((result_input_bytes + 2 * result))
}

output_copy_row() {
    local runs_out=()
    for ((run = 0; run < runs; run++)); do
        runs_out+=("$("$bench" copy "$copy_mib" 2>/dev/null)")
    done
    read -r stall whole before peak size paste < <(printf '%s\n' "${runs_out[@]}" | worst)
    row "Ctrl+A, Ctrl+C of a $((size / 1000000)) MB output box" "$stall" "$whole" "$before" \
        "$peak" $((2 * size)) "(a paste then reads it in ${paste} s)"
}

# The input box's rows (bench/input_box_freeze_bench.cpp) run on a virtual X
# display: a second thread asks the window to answer every 5 ms. Mail texts of
# 50 and 100 MiB are dropped onto the window in text mode, then edited.
input_row() {  # input_row NAME BUDGET_BYTES BENCH_ARGS...
    local name=$1 budget=$2 runs_out=()
    shift 2
    for ((run = 0; run < runs; run++)); do
        runs_out+=("$("$build/bench/input_box_freeze_bench" "$@" 2>/dev/null)")
    done
    read -r stall whole before peak _ < <(printf '%s\n' "${runs_out[@]}" | worst)
    row "$name" "$stall" "$whole" "$before" "$peak" "$budget"
}

input_box_rows() {
    cmake --build "$build" --target input_box_freeze_bench >/dev/null
    local freeze=$build/bench/input_box_freeze_bench display=":$((190 + RANDOM % 100))" xvfb
    "$freeze" make "$work/mail50.txt" 50
    "$freeze" make "$work/mail100.txt" 100
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    local mib=$((1 << 20))
    DISPLAY=$display QT_QPA_PLATFORM=xcb input_row "drop a 50 MiB mail text" $((100 * mib)) \
        drop "$work/mail50.txt"
    DISPLAY=$display QT_QPA_PLATFORM=xcb input_row "drop a 100 MiB mail text" $((200 * mib)) \
        drop "$work/mail100.txt"
    DISPLAY=$display QT_QPA_PLATFORM=xcb input_row "then type a letter and MD5 (100 MiB)" \
        $((200 * mib)) type-md5 "$work/mail100.txt"
    DISPLAY=$display QT_QPA_PLATFORM=xcb input_row "paste 20 MiB" $((40 * mib)) paste 20
    DISPLAY=$display QT_QPA_PLATFORM=xcb input_row "keys and typing in a 100 MiB box" \
        $((200 * mib)) keys "$work/mail100.txt"
    kill "$xvfb"
    rm -f "$work/mail50.txt" "$work/mail100.txt"
}

printf '%-44s %8s %8s %9s %9s\n' action stall_s whole_s added_MiB budget_MiB
output_result_row
output_copy_row
input_box_rows
