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
source "$ROOT/bench/program_start.sh"
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8

start_program "PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS"
sleep 0.5

# CPU percent of one core and wake-ups a second over SPAN seconds from now: the whole program,
# then its UI thread alone (the rest is the sound stream, which runs on between notes).
measure() {
  snapshot "$WORK/before"
  sleep "$SPAN"
  snapshot "$WORK/after"
  figures "$WORK/before" "$WORK/after" "$SPAN"
}
peak() { sox -q -t pulseaudio ci.monitor -n trim 0 "$1" stat 2>&1 | awk '/^Maximum amplitude/{print $3}'; }

read -r idle idle_wake idle_ui idle_ui_wake <<<"$(measure)"
cp "$WORK/before" "$WORK/idle_before"; cp "$WORK/after" "$WORK/idle_after"

xdotool key alt+m
sleep 1
playing=$(peak 1)
xdotool key alt+p
sleep 2  # the character in progress finishes
read -r paused paused_wake paused_ui paused_ui_wake <<<"$(measure)"
during=$(peak 2)
if ! awk -v p="$playing" 'BEGIN{exit !(p > 0.1)}'; then
  echo "the program played nothing (peak ${playing:-none} at the server): no figure" >&2; exit 1
fi
if ! awk -v p="$during" 'BEGIN{exit !(p < 0.01)}'; then
  echo "the program did not pause (peak ${during:-none} at the server): no figure" >&2; exit 1
fi
kill -0 "$APP_PID"
echo "the program idle: $idle % of one core, $idle_wake wake-ups a second over $SPAN s" \
  "(UI thread $idle_ui %, $idle_ui_wake a second); paused: $paused %, $paused_wake a second" \
  "(UI thread $paused_ui %, $paused_ui_wake a second) (target < 0.1 % each); idle by thread:"
per_thread "$WORK/idle_before" "$WORK/idle_after" "$SPAN"
echo "paused by thread:"
per_thread "$WORK/before" "$WORK/after" "$SPAN"
if [ -n "${1:-}" ]; then echo "$idle $paused $SPAN $idle_ui $paused_ui" >"$1/idle_cpu.txt"; fi
