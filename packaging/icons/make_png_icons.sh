#!/usr/bin/env bash
# Renders the scalable icon into the PNG sizes that desktops look up in the hicolor theme.
# Run it after changing org.dittley.dittley.svg and commit the PNGs with the SVG: the build then
# needs no SVG renderer. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  mkdir -p "$size"
  rsvg-convert -w "$size" -h "$size" org.dittley.dittley.svg -o "$size/org.dittley.dittley.png"
done
