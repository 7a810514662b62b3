#!/usr/bin/env bash
# Merges corpora a fuzz target has grown into its seed corpus, fuzz/corpus/NAME,
# keeping the smallest inputs that together reach every feature the seeds and
# the grown ones reach. Inputs of 2 KiB and more are left out: they add only a
# few features and would double the seeds' size.
#
#   fuzz/merge_corpus.sh FUZZER GROWN_FOLDER...
#
# FUZZER is a built target, e.g. build/fuzz/fuzz/base64_fuzz.
set -euo pipefail
fuzzer=$(realpath "$1")
shift
name=$(basename "$fuzzer")
seeds="$(cd "$(dirname "$0")" && pwd)/corpus/$name"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/inputs" "$work/merged" "$seeds"
# One folder at a time: a name in two of them is the same input.
for folder in "$seeds" "$@"; do
    find "$folder" -type f -size -2048c -exec cp -n -t "$work/inputs" {} +
done
"$fuzzer" -merge=1 -rss_limit_mb=2048 "$work/merged" "$work/inputs" 2>&1 |
    grep -E '^MERGE-OUTER: [0-9]+ new files' || true
rm -rf "$seeds"
mkdir -p "$seeds"
cp -t "$seeds" "$work/merged"/*
echo "$name: $(find "$seeds" -type f | wc -l) inputs, $(cat "$seeds"/* | wc -c) bytes"
