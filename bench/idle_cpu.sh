#!/usr/bin/env bash
# The whole program's CPU while it waits for the user: idle after start-up for 30 s, then paused
# in the middle of a message for 30 s, on a private X server and a private sound server. Builds
# Release if needed.
#   bench/idle_cpu.sh [folder]   (starts its own sound server unless it runs inside one)
# A named folder gets idle_cpu.txt ("<idle %> <paused %> <seconds> <idle UI thread %> <paused UI %>").
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DITTLEY_PULSE_PID:-}" ]; then exec bash "$ROOT/tests/support/with_pulse.sh" bash "$0" "$@"; fi
BUILD=${DITTLEY_BUILD:-$ROOT/build/release}
SPAN=${DITTLEY_IDLE_SECONDS:-30}

source "$ROOT/bench/private_desktop.sh"
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8

"$BUILD/dittley" >"$WORK/out" 2>&1 &
APP_PID=$!
window=$(xdotool search --sync --onlyvisible --name '^Dittley$' | head -1)
sleep 1  # the start-up banner has gone
# Without a window manager a click gives the window the input, as in playing_cpu.sh.
xdotool mousemove --window "$window" 210 288 click 1
sleep 0.3
xdotool type --delay 5 "PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS"
sleep 0.5

# CPU time in nanoseconds from the scheduler's own count: the clock-tick counts of /proc/<pid>/stat
# charge a thread that runs a few microseconds at a time whole ticks at random, which at 0.1 % is
# most of the figure. The whole program is the sum over its threads.
ticks() { cat /proc/"$APP_PID"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%d", n}'; }
ui_ticks() { awk '{print $1}' "/proc/$APP_PID/task/$APP_PID/schedstat"; }
hz=1000000000
# CPU percent of one core over SPAN seconds from now: the whole program, then its UI thread
# alone (the rest is the sound stream, which runs on between notes).
measure() {
  local t0 c0 u0 t1 c1 u1
  t0=$EPOCHREALTIME; c0=$(ticks); u0=$(ui_ticks)
  sleep "$SPAN"
  t1=$EPOCHREALTIME; c1=$(ticks); u1=$(ui_ticks)
  awk -v c="$((c1 - c0))" -v u="$((u1 - u0))" -v hz="$hz" -v a="$t0" -v b="$t1" \
    'BEGIN{printf "%.3f %.3f", 100 * c / hz / (b - a), 100 * u / hz / (b - a)}'
}
peak() { sox -q -t pulseaudio ci.monitor -n trim 0 "$1" stat 2>&1 | awk '/^Maximum amplitude/{print $3}'; }

read -r idle idle_ui <<<"$(measure)"

xdotool key alt+m
sleep 1
playing=$(peak 1)
xdotool key alt+p
sleep 2  # the character in progress finishes
read -r paused paused_ui <<<"$(measure)"
during=$(peak 2)
if ! awk -v p="$playing" 'BEGIN{exit !(p > 0.1)}'; then
  echo "the program played nothing (peak ${playing:-none} at the server): no figure" >&2; exit 1
fi
if ! awk -v p="$during" 'BEGIN{exit !(p < 0.01)}'; then
  echo "the program did not pause (peak ${during:-none} at the server): no figure" >&2; exit 1
fi
kill -0 "$APP_PID"
echo "the program idle: $idle % of one core over $SPAN s (UI thread $idle_ui %);" \
  "paused: $paused % (UI thread $paused_ui %) (target < 0.1 % each)"
if [ -n "${1:-}" ]; then echo "$idle $paused $SPAN $idle_ui $paused_ui" >"$1/idle_cpu.txt"; fi
