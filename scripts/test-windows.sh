#!/usr/bin/env bash
# The Windows stage of the test command: cross-builds Dittley, its unit tests and its installer
# (scripts/build-windows.sh --tests; the cross Qt is built once and kept), runs the unit tests
# under wine64 through CTest in a fresh Wine prefix of their own, then the installed program's
# end-to-end check (tests/windows/installed_e2e.sh). Prints the time of each stage. Leaves no
# Wine server, X server or sound server running.
#   bash scripts/test-windows.sh            (scripts/test.sh calls windows_stage from it)
set -euo pipefail

windows_stage() {
  local root win prefix started status=0
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  win=$root/build/windows
  started=$(date +%s)
  # The private servers, X tools and recorder the installed program's check uses.
  bash "$root/scripts/install-deps.sh" --run --test
  bash "$root/scripts/build-windows.sh" --tests

  # A prefix made afresh for every run, so that no earlier run's settings or files leak in:
  # a short temporary folder (the chooser's tests show it whole in a label), and the fonts Qt's
  # offscreen platform reads (Wine passes no QT_ variable of the environment on to Windows).
  prefix=$win/wine-tests
  local wineserver=/usr/lib/wine/wineserver
  # A server of an earlier run on this prefix (one that was stopped half-way) goes first.
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  WINEPREFIX=$prefix timeout 30 "$wineserver" -w 2>/dev/null || true
  rm -rf "$prefix"
  mkdir -p "$prefix"
  local step
  step=$(date +%s)
  # One Wine server for the whole run, started before the prefix is made and kept up until the
  # tests are done. Debian's wineserver ends as soon as no program runs: between two tests it
  # would wind down, a test that starts meanwhile waits some 10 s for it or loses its server
  # (and then ends with no output at all), and the next starts a server and boots the prefix
  # anew.
  if ! WINEPREFIX=$prefix "$wineserver" -p || ! WINEPREFIX=$prefix "$wineserver" -k0 2>/dev/null; then
    echo "the Wine server did not start for $prefix" >&2
    return 1
  fi
  # Its first program boots the prefix (wineboot --init and the services) before any test runs.
  if ! WINEPREFIX=$prefix "$win/wine-run.sh" wineboot -i >"$win/logs/wine-prefix.log" 2>&1; then
    cat "$win/logs/wine-prefix.log" >&2
    echo "Wine could not make the prefix $prefix (its output above)" >&2
    WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
    return 1
  fi
  local reg=(WINEPREFIX="$prefix" "$win/wine-run.sh" reg add 'HKCU\Environment' /f /v)
  env "${reg[@]}" TEMP /d 'C:\tmp' >/dev/null 2>&1
  env "${reg[@]}" TMP /d 'C:\tmp' >/dev/null 2>&1
  env "${reg[@]}" QT_QPA_FONTDIR /d 'Z:\usr\share\fonts\truetype\liberation' >/dev/null 2>&1
  mkdir -p "$prefix/drive_c/tmp"
  echo "   Wine prefix: $(($(date +%s) - step)) s" >&2

  step=$(date +%s)
  # DITTLEY_WINE_SERVER_KEPT: wine-run.sh says so when a program finds that server gone.
  WINEPREFIX=$prefix DITTLEY_WINE_SERVER_KEPT=1 ctest --test-dir "$win/dittley" --output-on-failure \
    -j "${DITTLEY_WINDOWS_JOBS:-$(nproc)}" --timeout 180 || status=$?
  echo "   unit tests under Wine: $(($(date +%s) - step)) s" >&2
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  WINEPREFIX=$prefix timeout 30 "$wineserver" -w 2>/dev/null || true

  # The installed program, judged by the end-to-end suite's listener, a Linux program: from the
  # test command's build (DITTLEY_HOST_BUILD) or from a small build of its own.
  if [ "$status" -eq 0 ]; then
    step=$(date +%s)
    local host=${DITTLEY_HOST_BUILD:-$win/host}
    if [ ! -x "$host/tests/e2e/dittley_morse_decode" ]; then
      cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDITTLEY_WERROR=ON >/dev/null
      cmake --build "$host" -j "${DITTLEY_WINDOWS_JOBS:-$(nproc)}" --target dittley_morse_decode >/dev/null
    fi
    local version
    version=$(sed -n 's/^project(Dittley VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
    DITTLEY_WINDOWS_E2E_SHOTS=$win/e2e-screenshots bash "$root/tests/windows/installed_e2e.sh" "$win/dittley-$version-setup.exe" \
      "$host/tests/e2e/dittley_morse_decode" || status=$?
    echo "   installed program under Wine: $(($(date +%s) - step)) s" >&2
  fi
  echo "   Windows stage: $(($(date +%s) - started)) s" >&2
  return "$status"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  windows_stage
fi
