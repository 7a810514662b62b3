#!/usr/bin/env bash
# Renders the application icon from quillet-icon.mvg (ImageMagick's vector
# format, drawn on a 256 x 256 canvas): PNGs for the window and the desktop, and
# quillet.ico (32 x 32, 256 colours) for the Windows resource script.
# Run from anywhere after changing the drawing; the outputs are committed.
set -euo pipefail
cd "$(dirname "$0")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Draw at four times the size, then scale down, for smooth edges at every size.
{
    echo 'viewbox 0 0 1024 1024'
    echo 'affine 4 0 0 4 0 0'
    grep -v '^viewbox' quillet-icon.mvg
} >"$work/big.mvg"
convert -background none "mvg:$work/big.mvg" "$work/big.png"

for size in 32 48 64 128 256; do
    convert "$work/big.png" -filter Lanczos -resize "${size}x${size}" -strip \
        "png32:quillet-$size.png"
done
convert quillet-32.png -colors 256 -strip quillet.ico
