#!/usr/bin/env bash
# Draws the header wordmark: white lettering on transparency, 1600 x 118, 8-bit RGBA PNG.
# Needs ImageMagick and the Inter font (Debian: imagemagick, fonts-inter-variable).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
font="${1:-/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf}"
out="${here}/resources/quorlend_logo.png"

convert -size 1600x118 xc:none \
    -font "${font}" -fill white -pointsize 104 -kerning 18 \
    -gravity west -annotate +6+0 'QUORLEND' \
    -fill white -draw 'roundrectangle 1010,52 1590,64 6,6' \
    -define png:color-type=6 -depth 8 -strip \
    "PNG32:${out}"
identify "${out}"
