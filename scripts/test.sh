#!/usr/bin/env bash
# Builds Dittley and runs every test: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. Needs no display and no sound card: tests start what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --run --package --test
jobs=$(nproc)

run_suite() {  # <build dir> <cmake options...>
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DDITTLEY_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

# The benchmarks are built here too (not run), so a change that breaks them shows.
run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDITTLEY_BENCH=ON
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DDITTLEY_SANITIZE=ON -DDITTLEY_BENCH=OFF

# The Windows program, cross-built and tested under Wine (scripts/test-windows.sh): its unit tests,
# then the installer and the installed program. DITTLEY_WINDOWS=0 leaves it out.
if [ "${DITTLEY_WINDOWS:-1}" != 0 ]; then
  source scripts/test-windows.sh
  DITTLEY_HOST_BUILD=$PWD/build/test windows_stage
fi
