#!/usr/bin/env bash
# Builds Dittley and starts it. Where there is no desktop session to show it on, says so first
# rather than install and build for nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Dittley needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  echo "Run this script from a terminal inside the desktop." >&2
  exit 1
fi
bash scripts/install-deps.sh --run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDITTLEY_TESTS=OFF -DDITTLEY_BENCH=OFF >/dev/null
cmake --build build/release --target dittley
exec build/release/dittley "$@"
