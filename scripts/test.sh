#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every
# test: the plain build, its codec and command-line suites once more per kernel
# cap, the same suites under AddressSanitizer and UndefinedBehaviorSanitizer, a
# bounded run of each fuzz target from its seed corpus, the Windows build and
# its zip under Wine, and the Debian packages in a clean system.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" run test win32 package

export QT_QPA_PLATFORM=offscreen
# The suites run on the widest kernels, then once per cap (below).
unset QUILLET_CPU
# Sanitizer and fuzzer reports name functions and lines with llvm-symbolizer
# (package llvm); Debian keeps clang 14's own under /usr/lib/llvm-14/bin.
ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer || echo /usr/lib/llvm-14/bin/llvm-symbolizer)
export ASAN_SYMBOLIZER_PATH
fuzz_seconds=${QUILLET_FUZZ_SECONDS:-20}

build_and_test() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja "$@"
    cmake --build "$dir"
    ctest --test-dir "$dir" --output-on-failure --timeout 600
}

echo "== formatting"
git -C "$root" ls-files -- '*.cpp' '*.h' | (cd "$root" && xargs clang-format --dry-run -Werror)

echo "== plain build"
build_and_test "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The codec and command-line suites again with the kernels capped, so that the
# sets only narrower processors choose run end to end as well. A cap that
# chooses what an earlier run chose on this processor is skipped.
echo "== the codec and command-line suites per kernel cap"
cli="$root/build/test/cli/quillet-cli"
chosen=$("$cli" --version | sed -n 2p)
echo "-- no cap (above): $chosen"
for cap in avx2 sse portable; do
    kernels=$(QUILLET_CPU=$cap "$cli" --version | sed -n 2p)
    if grep -qxF -- "$kernels" <<<"$chosen"; then
        echo "-- QUILLET_CPU=$cap: $kernels, as before; skipped"
        continue
    fi
    chosen+=$'\n'"$kernels"
    echo "-- QUILLET_CPU=$cap: $kernels"
    QUILLET_CPU=$cap ctest --test-dir "$root/build/test" --output-on-failure --timeout 600 -L per_cap
done

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions="$root/scripts/lsan.supp":print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build_and_test "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug \
        -DQUILLET_SANITIZE=address,undefined

echo "== fuzzing, ${fuzz_seconds}s per target"
fuzz_dir="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLET_BUILD_APP=OFF -DQUILLET_BUILD_CLI=OFF -DQUILLET_BUILD_TESTS=OFF \
    -DQUILLET_BUILD_FUZZERS=ON
cmake --build "$fuzz_dir"
for fuzzer in "$fuzz_dir"/fuzz/*_fuzz; do
    [[ -x "$fuzzer" ]] || continue
    name=$(basename "$fuzzer")
    echo "-- $name"
    # From a copy of its seeds, where it has them, so that what the run adds
    # stays out of the tree.
    corpus=()
    if [[ -d "$root/fuzz/corpus/$name" ]]; then
        rm -rf "$fuzz_dir/corpus/$name"
        mkdir -p "$fuzz_dir/corpus"
        cp -r "$root/fuzz/corpus/$name" "$fuzz_dir/corpus/$name"
        corpus=("$fuzz_dir/corpus/$name")
    fi
    "$fuzzer" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=1 "${corpus[@]}"
done

echo "== Windows build, driven under Wine, and its zip"
"$root/scripts/test-win32.sh"

# 8 to 10 minutes on a busy 2-core machine; the suites above have just passed,
# so the package build skips them.
echo "== Debian packages, installed into a clean Debian 12"
"$root/scripts/test-packages.sh" --nocheck

echo "All tests passed."
