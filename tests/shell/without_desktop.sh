#!/usr/bin/env bash
# Where there is no desktop session (no DISPLAY, no WAYLAND_DISPLAY, no platform chosen), the
# program and scripts/start.sh say so and end with status 1: the program before Qt is asked for
# a window, start.sh before it installs or builds anything.
#   without_desktop.sh <built program> <source folder>
set -uo pipefail
program=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expected="Dittley needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set."
bare=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run")
# The sanitizers' settings of the test command go through (a sanitized build is tested too).
for v in ASAN_OPTIONS UBSAN_OPTIONS; do [ -n "${!v:-}" ] && bare+=("$v=${!v}"); done
mkdir -p "$work/home" "$work/run" && chmod 700 "$work/run"

check() {  # <what> <status> <stdout file> <stderr file>
  [ "$2" -eq 1 ] || fail "$1 ended with status $2, not 1"
  [ -s "$3" ] && fail "$1 printed on its standard output: $(head -c 300 "$3")"
  [ "$(head -1 "$4")" = "$expected" ] || fail "$1 did not begin its message with the plain words: $(head -c 600 "$4")"
  grep -qi "xcb\|abort\|core dumped" "$4" && fail "$1 still reached Qt's platform: $(head -c 600 "$4")"
  echo "$1: status $2, said: $(tr '\n' ' ' <"$4")"
}

timeout 20 "${bare[@]}" "$program" >"$work/out" 2>"$work/err"
check "the program" $? "$work/out" "$work/err"
[ -e "$work/config/Dittley" ] && fail "the program wrote its settings although it showed nothing"

# start.sh: every tool it would install or build with is a stand-in that notes that it ran.
mkdir -p "$work/bin"
for tool in apt-get dpkg-query cmake sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/ran"\n' "$tool" "$work" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
timeout 20 env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work/home" bash "$source/scripts/start.sh" >"$work/out" 2>"$work/err"
check "start.sh" $? "$work/out" "$work/err"
[ -e "$work/ran" ] && fail "start.sh went on to install or build: $(cat "$work/ran")"

# A platform chosen explicitly is Qt's business: the program starts and runs until it is stopped.
timeout 3 "${bare[@]}" QT_QPA_PLATFORM=offscreen "$program" >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -eq 124 ]; then echo "with QT_QPA_PLATFORM=offscreen: still running after 3 s"
else fail "with QT_QPA_PLATFORM=offscreen the program ended by itself, status $status: $(head -c 600 "$work/err")"; fi
grep -q "desktop session" "$work/err" && fail "with QT_QPA_PLATFORM=offscreen the program still asked for a desktop"

[ "$failures" -eq 0 ] && echo "all held"
exit $((failures > 0))
