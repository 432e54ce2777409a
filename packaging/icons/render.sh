#!/usr/bin/env bash
# Renders the committed PNG icons from kcon.svg, for desktops without an SVG loader. Run by hand
# after changing the SVG (needs rsvg-convert: apt-get install librsvg2-bin); the build only
# installs the files.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" kcon.svg --output "kcon-$size.png"
done
