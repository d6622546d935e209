#!/bin/sh
# scripts/reference-screenshot, which makes the README's picture, makes a PNG of the size asked,
# in light and in dark colours.
#   screenshot.sh SCRIPT SKELMAR
set -u
script=$1 skelmar=$2
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
size() {  # the width and height in a PNG's IHDR chunk
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d,%d\n", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}
for mode in light dark; do
  option=
  [ "$mode" = dark ] && option=--force-dark-mode
  sh "$script" "$skelmar" "$scratch/$mode.png" 390,844 $option || { echo "FAIL: no $mode picture"; exit 1; }
  [ "$(od -An -c -j1 -N3 "$scratch/$mode.png" | tr -d ' ')" = PNG ] || { echo "FAIL: $mode.png is no PNG"; exit 1; }
  [ "$(size "$scratch/$mode.png")" = 390,844 ] || { echo "FAIL: $mode.png is $(size "$scratch/$mode.png")"; exit 1; }
done
cmp -s "$scratch/light.png" "$scratch/dark.png" && { echo "FAIL: the dark picture is the light one"; exit 1; }
echo "light and dark pictures of 390 x 844 pixels"
