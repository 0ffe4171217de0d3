#!/usr/bin/env bash
# How close uvra-pack's pictures come to pngquant's: each picture's PSNR (8-bit RGB, against the
# 320x200 input) as the store shows it, beside pngquant's on that picture alone with the DAC's
# 6 bits (--speed 1 --posterize 2, 254 colours), how far behind it is, and record 1's size; and
# the page's packer's PSNR (packer.js under Node.js, its palette from image-q), on the same pair.
# Pictures are ImageMagick's built-in ones, so the table can be made anywhere.
#   bench/pack_quality.sh [BUILD_DIR [PAGE_FOLDER]]     (default: build build-web/page)
set -euo pipefail

build=${1:-build}
page=${2:-build-web/page}
here=$(cd "$(dirname "$0")" && pwd)
pack="$build/uvra-pack"
[ -f "$page/packer.js" ] || { echo "pack_quality: no $page/packer.js; build the web preset first" >&2; exit 1; }
for tool in convert compare identify pngquant node; do
  command -v "$tool" >/dev/null || { echo "pack_quality: $tool is missing (scripts/setup)" >&2; exit 1; }
done
[ -x "$pack" ] || { echo "pack_quality: no $pack; build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each picture stretched to the screen's 320x200, as uvra-pack takes it pixel for pixel.
make() { convert "$@" -resize '320x200!' -depth 8 "PNG24:$work/$name.png"; }
name=rose make rose:
name=wizard make wizard:
name=logo make logo:
name=plasma make -seed 1 -size 320x200 plasma:fractal

pngquant_psnr() {
  pngquant --speed 1 --posterize 2 --force --output "$work/q.png" 254 -- "$work/$1.png"
  convert "$work/q.png" -depth 8 "PNG24:$work/q24.png"
  compare -metric PSNR "$work/$1.png" "$work/q24.png" null: 2>&1 || true
}

echo "| picture 1 + picture 2 | picture | uvra-pack PSNR | pngquant PSNR | behind | record 1 | page PSNR |"
echo "|---|---|---|---|---|---|---|"
for pair in "rose wizard" "wizard rose" "logo plasma" "plasma logo"; do
  set -- $pair
  line=$("$pack" --force --out "$work/UVRA.EXE" "$work/$1.png" "$work/$2.png")
  record1=$(sed -n 's/.*record 1: \([0-9]*\) bytes.*/\1/p' <<<"$line")
  ours1=$(sed -n 's/.*picture 1 \([0-9.]*\) dB.*/\1/p' <<<"$line")
  ours2=$(sed -n 's/.*picture 2 \([0-9.]*\) dB.*/\1/p' <<<"$line")
  paged=$(node "$here/page_pack.mjs" "$page" "$work/PAGE.EXE" "$work/$1.png" "$work/$2.png")
  page1=$(sed -n 's/.*picture 1 \([0-9.]*\) dB.*/\1/p' <<<"$paged")
  page2=$(sed -n 's/.*picture 2 \([0-9.]*\) dB.*/\1/p' <<<"$paged")
  theirs1=$(pngquant_psnr "$1")
  theirs2=$(pngquant_psnr "$2")
  printf '| %s + %s | %s | %s dB | %.2f dB | %.2f dB | %s bytes | %s dB |\n' "$1" "$2" "$1" \
    "$ours1" "$theirs1" "$(awk "BEGIN { print $theirs1 - $ours1 }")" "$record1" "$page1"
  printf '| | %s | %s dB | %.2f dB | %.2f dB | | %s dB |\n' "$2" "$ours2" "$theirs2" \
    "$(awk "BEGIN { print $theirs2 - $ours2 }")" "$page2"
done
