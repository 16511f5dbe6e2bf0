#!/usr/bin/env bash
# Draws the header wordmark: white lettering on transparency, 1600 x 118, 8-bit RGBA PNG.
# Needs ImageMagick and the Inter font (Debian: imagemagick, fonts-inter-variable).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
font="${1:-/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf}"
out="${here}/resources/quorlend_logo.png"

convert -size 1600x118 xc:none \
    -font "${font}" -fill white -stroke white -strokewidth 3 -pointsize 112 -kerning 40 \
    -gravity west -annotate +8+0 'QUORLEND' \
    -define png:color-type=6 -depth 8 -strip \
    "PNG32:${out}"
identify "${out}"
