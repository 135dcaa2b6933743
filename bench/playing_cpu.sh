#!/usr/bin/env bash
# The whole program's CPU while it plays a 31 s passage (13 x "PARIS" at 20 wpm, with the code
# and the letters printed as they sound), on a private X server and a private sound server.
# Builds Release if needed.
#   bench/playing_cpu.sh [folder]   (starts its own sound server unless it runs inside one)
# Prints the CPU and the wake-ups of the whole program and of each of its threads (see
# bench/program_start.sh). For the sound benchmark's table, a named folder gets program_cpu.txt
# ("<percent> <seconds> <wake-ups a second>"),
# and, when the benchmark's tools are built, the moment of the key press (program_click.txt), the
# server's output from just before it (program.f32, program.offset) and the moment each printed
# line first showed in the window (program_shown.txt); then 27 presses of Alt+M from silence, each
# with its moment and its recording (press<k>_click.txt, press<k>.f32, press<k>.offset). The 28
# presses fall at 28 points spread over the sound server's cycle (bench/sound/cycle_phase.h).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DITTLEY_PULSE_PID:-}" ]; then exec bash "$ROOT/tests/support/with_pulse.sh" bash "$0" "$@"; fi
BUILD=${DITTLEY_BUILD:-$ROOT/build/release}

source "$ROOT/bench/private_desktop.sh"
source "$ROOT/bench/program_start.sh"
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8

text=$(for _ in $(seq 13); do printf 'PARIS '; done)
start_program "${text% }"
xdotool key alt+2   # 20 wpm
sleep 0.5
out=${1:-}
tools="$BUILD/bench/sound"
if [ -n "$out" ] && [ -x "$tools/dittley_click" ] && [ -x "$tools/dittley_sound_recorder" ]; then
  # The recorder at real-time priority, as the sound benchmark's others (the program is not).
  rt=(); [ "$(id -u)" -eq 0 ] && rt=(chrt -f 20)
  "${rt[@]}" "$tools/dittley_sound_recorder" "$out/program.f32" "$out/program.offset" 10 2>"$out/program.recorder.log" &
  recorder=$!
  for _ in $(seq 200); do [ -e "$out/program.f32.started" ] && break; sleep 0.02; done
  sleep 0.6  # the recorder's clock offset is averaged from half a second on
  watcher=""
  if [ -x "$tools/dittley_screen_watch" ]; then
    "$tools/dittley_screen_watch" "$window" 8 >"$out/program_shown.txt" &
    watcher=$!
    sleep 0.2
  fi
  presses=27
  "$tools/dittley_click" Alt_L m "0/$((presses + 1))" "$out/program.f32.cycle" >"$out/program_click.txt"
  ( sleep 8; touch "$out/program.f32.stop" ) &
else
  recorder=""
  xdotool key alt+m
fi
t0=$EPOCHREALTIME; snapshot "$WORK/before"
sleep 5
# Proof that it plays: two seconds of the server's output, which must hold tones.
peak=$(sox -q -t pulseaudio ci.monitor -n trim 0 2 stat 2>&1 | awk '/^Maximum amplitude/{print $3}')
sleep 23
t1=$EPOCHREALTIME; snapshot "$WORK/after"
if ! awk -v p="$peak" 'BEGIN{exit !(p > 0.1)}'; then
  echo "the program played nothing (peak ${peak:-none} at the server): no figure" >&2; exit 1
fi
seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.1f", b - a}')
read -r percent wakeups _ _ <<<"$(figures "$WORK/before" "$WORK/after" "$seconds")"
echo "the program while playing: $percent % of one core, $wakeups wake-ups a second, over $seconds s" \
  "(target <= 0.4 % and <= 40 a second); by thread:"
per_thread "$WORK/before" "$WORK/after" "$seconds"
if [ -n "$out" ]; then echo "$percent $seconds $wakeups" >"$out/program_cpu.txt"; fi
if [ -n "$recorder" ]; then wait "$recorder"; fi
if [ -n "${watcher:-}" ]; then wait "$watcher"; fi
if [ -n "$recorder" ]; then
  # More presses, each from silence and each recorded on its own (press<k>*): where a press falls
  # against the sound server's cycle decides how long its first tone waits, so one press says
  # little, and each falls at a point of its own.
  xdotool key alt+s
  sleep 1.5
  for k in $(seq "$presses"); do
    rm -f "$out/press$k.f32.stop" "$out/press$k.f32.started" "$out/press$k.f32.cycle"
    "${rt[@]}" "$tools/dittley_sound_recorder" "$out/press$k.f32" "$out/press$k.offset" 10 2>"$out/press$k.recorder.log" &
    recorder=$!
    for _ in $(seq 200); do [ -e "$out/press$k.f32.started" ] && break; sleep 0.02; done
    sleep 0.6
    "$tools/dittley_click" Alt_L m "$k/$((presses + 1))" "$out/press$k.f32.cycle" >"$out/press${k}_click.txt"
    sleep 0.5
    xdotool key alt+s
    sleep 0.6
    touch "$out/press$k.f32.stop"
    wait "$recorder"
  done
fi
