#!/usr/bin/env bash
# Makes dittley.ico, the Windows program's and Start-menu entry's icon, from the committed PNGs
# (which icons/make_png_icons.sh makes from the SVG): run it after those change.
set -euo pipefail
cd "$(dirname "$0")"
icons=../icons
/usr/bin/convert "$icons/16/org.dittley.dittley.png" "$icons/32/org.dittley.dittley.png" \
  "$icons/48/org.dittley.dittley.png" "$icons/64/org.dittley.dittley.png" \
  "$icons/128/org.dittley.dittley.png" "$icons/256/org.dittley.dittley.png" dittley.ico
