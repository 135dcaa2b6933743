#!/usr/bin/env bash
# The whole program's resident memory while it plays a full text file (32,000 characters) at
# 20 wpm for ten minutes, printing the code and the letters as they sound, on a private X server
# and a private sound server: the size after the first half minute, at the end, and the peak.
# Memory stays flat when the end is within a few hundred kilobytes of the start.
#   bench/playing_memory.sh [seconds, default 600]   (builds Release if needed)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DITTLEY_PULSE_PID:-}" ]; then exec bash "$ROOT/tests/support/with_pulse.sh" bash "$0" "$@"; fi
BUILD=${DITTLEY_BUILD:-$ROOT/build/release}
seconds=${1:-600}

source "$ROOT/bench/private_desktop.sh"
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8

lesson="$WORK/lesson.txt"
for _ in $(seq 600); do echo "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789"; done >"$lesson"

"$BUILD/dittley" >"$WORK/out" 2>&1 &
APP_PID=$!
window=$(xdotool search --sync --onlyvisible --name '^Dittley$' | head -1)
sleep 1  # the start-up banner has gone
xdotool mousemove --window "$window" 210 288 click 1   # the keyboard to the window (no window manager)
sleep 0.3
xdotool key alt+2   # 20 wpm
sleep 0.3
xdotool key alt+l
xdotool search --sync --onlyvisible --name '^select a text file$' >/dev/null
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 2 "$lesson"
xdotool key Return
sleep 1
xdotool key alt+f
sleep 2
peak=$(sox -q -t pulseaudio ci.monitor -n trim 0 2 stat 2>&1 | awk '/^Maximum amplitude/{print $3}')
if ! awk -v p="$peak" 'BEGIN{exit !(p > 0.1)}'; then
  echo "the program played nothing (peak ${peak:-none} at the server): no figure" >&2; exit 1
fi

kb() { awk -v k="$1" '$1 == k":" {print $2}' "/proc/$APP_PID/status"; }
sleep 26
start=$(kb VmRSS); lowest=$start; highest=$start
for _ in $(seq $(( (seconds - 30) / 10 ))); do
  sleep 10
  now=$(kb VmRSS)
  (( now < lowest )) && lowest=$now
  (( now > highest )) && highest=$now
done
end=$(kb VmRSS); hwm=$(kb VmHWM)
still=$(xdotool search --onlyvisible --name '^Dittley$' >/dev/null && echo yes || echo no)
echo "resident size while playing a file at 20 wpm for $seconds s, printing (window up: $still):"
echo "  after 30 s: $start kB   at the end: $end kB   (between $lowest and $highest kB; growth $((end - start)) kB)"
echo "  peak resident size of the whole run: $hwm kB"
