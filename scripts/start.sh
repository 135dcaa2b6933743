#!/usr/bin/env bash
# Builds Dittley and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDITTLEY_TESTS=OFF -DDITTLEY_BENCH=OFF >/dev/null
cmake --build build/release --target dittley
exec build/release/dittley "$@"
