#!/usr/bin/env bash
# Runs quillet-cli beside the usual tools on the same files held in the page
# cache, alternating the two of each pair and keeping the best wall time of
# each, with output to /dev/null; prints each pair's speed ratio against its
# target and each side's peak memory, once per kernel cap: quillet-cli under
# each cap takes its turn in the same alternation (bench/time_runs.py times the runs,
# /usr/bin/time gives the peak memory). Then a sweep of input sizes for the CLI
# (speed and peak memory should not depend on size), `md5sum` of many files
# against coreutils md5sum, alone and run on every core by xargs (median
# rather than best of the runs), and the window's file-to-file path against a
# bare whole-file copy of the same result size.
#   bench/side_by_side.sh [BUILD_DIR] [RUNS]
# BUILD_DIR (default build/cli-release) is configured as a Release build with
# the benchmarks and built when its programs are missing or stale.
# Environment: QUILLET_BENCH_MIB (default 64), the size of the side-by-side
# files; QUILLET_SWEEP_MIB (default "1 16 256 1024"), the sweep's sizes, empty
# to skip it; QUILLET_MD5SUM_BENCH=0 skips the many-files section (1 GiB of
# files); QUILLET_BENCH_CAPS, the kernel caps to time quillet-cli under:
# "widest" (no cap) and the QUILLET_CPU values avx2, sse, portable (default:
# each of those that chooses other kernels than the ones before it on this
# processor; the size sweep and the window run under the first);
# QUILLET_BENCH_DIR, where the files go (default: a new folder
# under TMPDIR). Mind the file system: on our machines tmpfs pages take several
# times longer to read or map than an ext4 file's pages in the page cache.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/cli-release}")
runs=${2:-5}
size_mib=${QUILLET_BENCH_MIB:-64}
sweep_mib=${QUILLET_SWEEP_MIB-1 16 256 1024}

for tool in base64 openssl python3 /usr/bin/time; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing (apt-get install coreutils openssl python3 time)" >&2
        exit 1
    fi
done

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_APP=OFF \
        -DQUILLET_BUILD_TESTS=OFF -DQUILLET_BUILD_BENCHMARKS=ON >/dev/null
fi
cmake --build "$build" --target quillet-cli window_path_bench -j2 >/dev/null
cli=$build/cli/quillet-cli
window=$build/bench/window_path_bench

# QUILLET_CPU's value for a cap: empty, which is unset to the codecs, for the widest.
cap_value() {
    [[ $1 == widest ]] || echo "$1"
}
cap_kernels() {
    QUILLET_CPU=$(cap_value "$1") "$cli" --version | sed -n 2p
}
caps=()
if [[ -n ${QUILLET_BENCH_CAPS:-} ]]; then
    read -r -a caps <<<"$QUILLET_BENCH_CAPS"
    for cap in "${caps[@]}"; do
        if [[ ! $cap =~ ^(widest|avx2|sse|portable)$ ]]; then
            echo "unknown cap \"$cap\" in QUILLET_BENCH_CAPS (widest, avx2, sse, portable)" >&2
            exit 1
        fi
    done
else
    chosen=""
    for cap in widest avx2 sse portable; do
        kernels=$(cap_kernels $cap)
        grep -qxF -- "$kernels" <<<"$chosen" && continue
        chosen+="$kernels"$'\n'
        caps+=("$cap")
    done
fi
echo "Kernel caps:"
for cap in "${caps[@]}"; do echo "  $cap: $(cap_kernels "$cap")"; done
export QUILLET_CPU
QUILLET_CPU=$(cap_value "${caps[0]}")

if [[ -n ${QUILLET_BENCH_DIR:-} ]]; then
    work=$(mktemp -d "$QUILLET_BENCH_DIR/quillet-bench-XXXXXX")
else
    work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
cd "$work"

# Mail-like text: ASCII and UTF-8 lines with CR LF, spaces, tabs, "=" and dots.
make_text() {
    python3 - "$1" "$2" <<'EOF'
import sys
lines = [
    "Dear colleagues, the minutes of Tuesday's meeting are attached below.\r\n",
    "Budget: 1,250 EUR (approved); travel = 2 x 310 EUR.\r\n",
    ". A line that starts with a dot, and\ttabs\tbetween words.\r\n",
    "Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e \u2014 \u4f1a\u8bae\u7eaa\u8981\r\n",
    "\r\n",
    "A longer line of plain prose that goes on past the column where the encoder "
    "has to break it with a soft line break.\r\n",
]
block = "".join(lines).encode() * 4096
size = int(sys.argv[2])
with open(sys.argv[1], "wb") as out:
    while size > 0:
        out.write(block[:size])
        size -= len(block)
EOF
}

# Chinese mail text from a fixed seed: "mixed" has lines of about 70 bytes
# ending in CR LF, ASCII words and words of 2 to 4 Chinese characters, about a
# quarter of the bytes Chinese; "chinese" has lines of 25 Chinese characters.
make_chinese() {
    python3 - "$1" "$2" "$3" <<'EOF'
import random, sys
kind, path, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
rng = random.Random(17 if kind == "mixed" else 25)
words = ["the", "meeting", "report", "Q3", "budget", "OK", "please", "see", "attached",
         "v2.1", "and", "for", "team", "deadline", "Friday", "10:30", "file", "review",
         "email", "to", "check", "update", "project", "thanks,"]
def chinese(count):
    return "".join(chr(rng.randrange(0x4E00, 0x9FA6)) for _ in range(count))
lines = []
for _ in range(8192):
    if kind == "mixed":
        line, target = "", rng.randrange(62, 77)
        while len(line.encode()) < target:
            if line:
                line += " "
            line += chinese(rng.randrange(2, 5)) if rng.random() < 0.19 else rng.choice(words)
    else:
        line = chinese(25)
    lines.append(line + "\r\n")
# 8192 different lines (over 500 KiB), repeated.
block = "".join(lines).encode()
with open(path, "wb") as out:
    while size > 0:
        out.write(block[:size])
        size -= len(block)
EOF
}

size=$((size_mib << 20))
echo "Preparing ${size_mib} MiB inputs in $work"
# Written in large blocks, as cp or a mail client saving an attachment would: the
# page cache then holds the file in large pieces, which map faster than a file
# written a few KiB at a time (about 8 against 11 ms for 64 MiB here).
dd if=/dev/urandom of=random.bin bs=1M count="$size_mib" iflag=fullblock status=none
make_text text.txt "$size"
make_chinese mixed mixed.txt "$size"
make_chinese chinese chinese.txt "$size"
"$cli" base64-encode random.bin -o random.b64
"$cli" qp-encode text.txt -o text.qp
"$cli" qp-encode random.bin -o random.qp
"$cli" qp-encode mixed.txt -o mixed.qp
"$cli" qp-encode chinese.txt -o chinese.qp
# coreutils' base64 -d takes no CR, so it also gets the same text with LF only.
tr -d '\r' <random.b64 >random.lf.b64
# Our Base64 text is coreutils' with CR LF line ends and no line end at the end.
if ! base64 -w 76 random.bin | sed 's/$/\r/' | head -c -2 | cmp -s - random.b64; then
    echo "quillet-cli base64-encode differs from base64 -w 76" >&2
    exit 1
fi
if [[ $("$cli" md5 random.bin) != "$(openssl md5 -r random.bin | cut -d' ' -f1)" ]]; then
    echo "quillet-cli md5 differs from openssl md5" >&2
    exit 1
fi
for name in text mixed chinese; do
    "$cli" qp-decode $name.qp | cmp -s - $name.txt || { echo "QP round trip failed ($name)" >&2; exit 1; }
done
# Let the files reach the disk now rather than while the runs are timed.
sync

b2a_qp='import binascii,sys; sys.stdout.buffer.write(binascii.b2a_qp(open(sys.argv[1],"rb").read()))'
a2b_qp='import binascii,sys; sys.stdout.buffer.write(binascii.a2b_qp(open(sys.argv[1],"rb").read()))'

timer=$root/bench/time_runs.py
file_size() { stat -c %s "$1"; }

# Peak resident memory of one run, in KiB.
peak_kib() {
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
}

# timed_caps [--median] -- OURS... -- THEIRS...: for each cap, then for THEIRS,
# a line "WALL CPU PEAK-KIB", every command taking its turn in each round.
timed_caps() {
    local order=()
    [[ $1 == --median ]] && order=(--median) && shift
    shift
    local ours=() theirs=() commands=() cap
    while [[ $1 != -- ]]; do ours+=("$1"); shift; done
    shift
    theirs=("$@")
    for cap in "${caps[@]}"; do commands+=("QUILLET_CPU=$(cap_value "$cap")" "${ours[@]}" --); done
    paste -d ' ' <(python3 "$timer" "${order[@]}" "$runs" "${commands[@]}" "${theirs[@]}") \
        <(for cap in "${caps[@]}"; do QUILLET_CPU=$(cap_value "$cap") peak_kib "${ours[@]}"; done
          peak_kib "${theirs[@]}")
}

# pair LABEL TARGET INPUT -- OURS... -- THEIRS...
# TARGET is the least acceptable ratio of their time to ours; it is judged on
# wall time, the CPU-time ratio beside it shows how much the machine's load
# moved it.
pair() {
    local label=$1 target=$2 input=$3
    shift 3
    awk -v label="$label" -v target="$target" -v bytes="$(file_size "$input")" \
        -v caps="${caps[*]}" -v figures="$(timed_caps "$@" | tr '\n' ' ')" 'BEGIN {
        n = split(caps, cap, " ")
        split(figures, f, " ")
        them = 3 * n
        for (i = 1; i <= n; i++) {
            us = 3 * (i - 1)
            ratio = f[them + 1] / f[us + 1]
            printf "| %-36s | %-8s | %7.0f | %7.0f | %6.2fx | %6.2fx | %5.2fx %-6s | %6.1f | %6.1f |\n",
                label, cap[i], bytes / f[us + 1] / 1048576, bytes / f[them + 1] / 1048576, ratio,
                f[them + 2] / f[us + 2], target, (ratio >= target ? "met" : "MISSED"),
                f[us + 3] / 1024, f[them + 3] / 1024
        }
    }'
}

echo
echo "Side by side on ${size_mib} MiB, best of $runs runs each, MiB/s of input"
echo "| quillet-cli vs                       | kernels  | quillet |   other |   ratio | CPU ratio | target        | MiB us | MiB them |"
echo "|--------------------------------------|----------|--------:|--------:|--------:|--------:|---------------|-------:|-------:|"
pair "base64 encode vs base64 -w 76" 4 random.bin -- "$cli" base64-encode random.bin \
    -- base64 -w 76 random.bin
pair "base64 decode vs base64 -d (LF text)" 6 random.b64 -- "$cli" base64-decode random.b64 \
    -- base64 -d random.lf.b64
pair "base64 decode vs base64 -d -i" 6 random.b64 -- "$cli" base64-decode random.b64 \
    -- base64 -d -i random.b64
pair "md5 vs openssl md5" 0.95 random.bin -- "$cli" md5 random.bin -- openssl md5 random.bin
pair "qp encode text vs b2a_qp" 10 text.txt -- "$cli" qp-encode text.txt \
    -- python3 -c "$b2a_qp" text.txt
pair "qp encode mixed vs b2a_qp" 12 mixed.txt -- "$cli" qp-encode mixed.txt \
    -- python3 -c "$b2a_qp" mixed.txt
pair "qp encode chinese vs b2a_qp" 12 chinese.txt -- "$cli" qp-encode chinese.txt \
    -- python3 -c "$b2a_qp" chinese.txt
pair "qp encode random vs b2a_qp" 10 random.bin -- "$cli" qp-encode random.bin \
    -- python3 -c "$b2a_qp" random.bin
pair "qp decode text vs a2b_qp" 5 text.qp -- "$cli" qp-decode text.qp \
    -- python3 -c "$a2b_qp" text.qp
pair "qp decode mixed vs a2b_qp" 8 mixed.qp -- "$cli" qp-decode mixed.qp \
    -- python3 -c "$a2b_qp" mixed.qp
pair "qp decode chinese vs a2b_qp" 10 chinese.qp -- "$cli" qp-decode chinese.qp \
    -- python3 -c "$a2b_qp" chinese.qp
pair "qp decode random vs a2b_qp" 5 random.qp -- "$cli" qp-decode random.qp \
    -- python3 -c "$a2b_qp" random.qp

if [[ -n $sweep_mib ]]; then
    echo
    echo "quillet-cli over input sizes, kernels ${caps[0]}, best of 3 runs, MiB/s of input (peak memory in MiB)"
    printf "| %-8s | %-19s | %-19s | %-19s | %-19s |\n" size base64-encode base64-decode qp-encode md5
    echo "|----------|---------------------|---------------------|---------------------|---------------------|"
    for mib in $sweep_mib; do
        # Larger inputs repeat the random file; the coders do not care.
        if ((mib <= size_mib)); then
            head -c $((mib << 20)) random.bin >sweep.bin
        else
            : >sweep.bin
            for ((i = 0; i < mib / size_mib; ++i)); do cat random.bin >>sweep.bin; done
        fi
        "$cli" base64-encode sweep.bin -o sweep.b64
        sync
        row="| $(printf '%-8s' "${mib} MiB")"
        for job in "base64-encode sweep.bin" "base64-decode sweep.b64" "qp-encode sweep.bin" \
            "md5 sweep.bin"; do
            read -r command input <<<"$job"
            read -r wall _ < <(python3 "$timer" 3 "$cli" "$command" "$input")
            peak=$(peak_kib "$cli" "$command" "$input")
            row+=$(awk -v b="$(file_size "$input")" -v t="$wall" -v m="$peak" \
                'BEGIN { printf " | %8.0f (%4.1f MiB)", b / t / 1048576, m / 1024 }')
        done
        echo "$row |"
        rm -f sweep.bin sweep.b64
    done
fi

# md5sum_pair LABEL TARGET BYTES -- OURS... -- THEIRS...: as pair, on the
# median of the runs, for commands over many files of BYTES in all.
md5sum_pair() {
    local label=$1 target=$2 bytes=$3
    shift 3
    awk -v label="$label" -v target="$target" -v bytes="$bytes" -v caps="${caps[*]}" \
        -v figures="$(timed_caps --median "$@" | tr '\n' ' ')" 'BEGIN {
        n = split(caps, cap, " ")
        split(figures, f, " ")
        them = 3 * n
        for (i = 1; i <= n; i++) {
            us = 3 * (i - 1)
            ratio = f[them + 1] / f[us + 1]
            printf "| %-38s | %-8s | %7.0f | %7.0f | %6.2fx | %6.2fx | %5.2fx %-6s | %5.1f %-6s | %6.1f |\n",
                label, cap[i], bytes / f[us + 1] / 1048576, bytes / f[them + 1] / 1048576, ratio,
                f[them + 2] / f[us + 2], target, (ratio >= target ? "met" : "MISSED"),
                f[us + 3] / 1024, (f[us + 3] < 65536 ? "met" : "MISSED"), f[them + 3] / 1024
        }
    }'
}

if [[ ${QUILLET_MD5SUM_BENCH:-1} != 0 ]]; then
    cores=$(nproc)
    echo
    echo "Preparing 16 files of 64 MiB and 10,000 files of 4 KiB"
    mkdir -p many small
    for i in $(seq -w 1 16); do
        dd if=/dev/urandom of="many/part$i" bs=1M count=64 iflag=fullblock status=none
    done
    python3 - small <<'EOF'
import os, sys
data = os.urandom(4096 * 10000)
for i in range(10000):
    with open(os.path.join(sys.argv[1], "file%05d" % i), "wb") as out:
        out.write(data[i * 4096:(i + 1) * 4096])
EOF
    if ! "$cli" md5sum many/* small/* | cmp -s - <(md5sum many/* small/*); then
        echo "quillet-cli md5sum differs from md5sum" >&2
        exit 1
    fi
    sync
    cat many/* small/* >/dev/null
    # xargs hands each md5sum one file, $cores at a time: its best split of
    # a few large files.
    xargs_md5sum="printf '%s\\0' \"\$@\" | xargs -0 -P $cores -n 1 md5sum"
    echo
    echo "md5sum of many files, median of $runs runs each, MiB/s of input; $cores cores"
    echo "| quillet-cli md5sum vs                  | kernels  | quillet |   other |   ratio | CPU ratio | target        | MiB us (< 64) | MiB them |"
    echo "|----------------------------------------|----------|--------:|--------:|--------:|--------:|---------------|--------------:|-------:|"
    md5sum_pair "16 x 64 MiB vs md5sum" 8 $((16 << 26)) -- "$cli" md5sum many/* \
        -- md5sum many/*
    md5sum_pair "16 x 64 MiB vs xargs -P $cores -n 1 md5sum" 4 $((16 << 26)) \
        -- "$cli" md5sum many/* -- sh -c "$xargs_md5sum" sh many/*
    md5sum_pair "10,000 x 4 KiB vs md5sum" 3 $((10000 << 12)) -- "$cli" md5sum small/* \
        -- md5sum small/*
    rm -rf many small
fi

# window_path_bench prints "wall-seconds cpu-seconds peak-KiB" of its own work.
window_pair() {
    local command=$1 input=$2
    local figures=() line
    local baseline=("$window" copy out.window out.copy)
    [[ $command == md5 ]] && baseline=("$window" read "$input")
    # Best wall, best CPU and peak memory of the window, then of the baseline.
    figures=(inf inf 0 inf inf 0)
    for ((run = 0; run < runs; ++run)); do
        line="$("$window" window "$command" "$input" out.window) $("${baseline[@]}")"
        read -r -a figures < <(awk -v old="${figures[*]}" -v new="$line" 'BEGIN {
            split(old, o, " "); split(new, n, " ")
            for (i = 1; i <= 6; i++) {
                if (i % 3 == 0) o[i] = (n[i] > o[i] ? n[i] : o[i])
                else if (o[i] == "inf" || n[i] < o[i]) o[i] = n[i]
            }
            print o[1], o[2], o[3], o[4], o[5], o[6]
        }')
    done
    awk -v c="$command" -v figures="${figures[*]}" -v in_b="$(file_size "$input")" \
        -v out_b="$(file_size out.window)" 'BEGIN {
        split(figures, f, " ")
        budget = (in_b + out_b) / 1024 + 16384
        ratio = f[1] / f[4]
        printf "| %-13s | %7.1f | %7.1f | %5.2fx %-6s | %5.2fx | %7.1f | %7.1f | %6.1f %-6s |\n",
            c, f[1] * 1000, f[4] * 1000, ratio, (ratio <= 1.25 ? "met" : "MISSED"), f[2] / f[5],
            f[6] / 1024, f[3] / 1024, budget / 1024, (f[3] <= budget ? "met" : "MISSED")
    }'
    rm -f out.window out.copy
}

echo
echo "Window path (OnCommand, file to file), kernels ${caps[0]}, vs a bare ReadWholeFile + WriteWholeFile of a file"
echo "of the result's size (md5: a bare ReadWholeFile of the input); best of $runs, ms; peak MiB"
echo "| command       |  window |    copy | ratio <= 1.25 | CPU ratio | MiB copy | MiB window | MiB budget    |"
echo "|---------------|--------:|--------:|---------------|--------:|--------:|--------:|---------------|"
window_pair base64-encode random.bin
window_pair base64-decode random.b64
window_pair qp-encode text.txt
window_pair qp-decode text.qp
window_pair md5 random.bin
