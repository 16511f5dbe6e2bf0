#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG into the hicolor layout under
# resources/icons/. The PNGs are committed, so building never needs this; run it after changing
# the artwork. Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
icons="${here}/resources/icons/hicolor"
name="org.brevicue.Brevicue"
svg="${icons}/scalable/apps/${name}.svg"

if ! command -v rsvg-convert > /dev/null; then
    echo "make-icons: rsvg-convert is missing (sudo apt-get install librsvg2-bin)" >&2
    exit 1
fi

for size in 16 32 48 64 128 256 512; do
    out="${icons}/${size}x${size}/apps/${name}.png"
    mkdir -p "$(dirname "${out}")"
    rsvg-convert --width "${size}" --height "${size}" --format png "${svg}" --output "${out}"
    echo "${out#"${here}/"}"
done
