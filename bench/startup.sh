#!/usr/bin/env bash
# Start-up figures: time from launch until the main window is mapped, and resident size once
# it is up. Builds Release if needed and runs on a private X server.
#   bench/startup.sh [runs]   (default 5)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build/release"
RUNS=${1:-5}

source "$ROOT/bench/private_desktop.sh"
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

# Map events are watched as the X server sends them (xev on the root window), so nothing
# polls the server while the program starts; each is stamped on arrival with the shell's
# microsecond clock.
window_name() { xwininfo -id "$1" 2>/dev/null | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p'; }

launch_ms=()
rss_kb=()
for run in $(seq "$RUNS"); do
  mkfifo "$WORK/events.$run"
  stdbuf -oL xev -root -event substructure >"$WORK/events.$run" 2>/dev/null &
  XEV_PID=$!
  exec 4<"$WORK/events.$run"
  sleep 0.2  # xev has selected its events
  start=$EPOCHREALTIME
  "$BUILD/dittley" >"$WORK/out.$run" 2>&1 &
  APP_PID=$!
  # Every map event is stamped first and named afterwards, so nothing talks to the X server
  # while the program starts. Half a second without a new map ends the start-up.
  ids=()
  stamps=()
  timeout=10
  while IFS= read -r -t "$timeout" -u 4 line; do
    [[ $line == MapNotify* ]] || continue
    stamps+=("$EPOCHREALTIME")
    IFS= read -r -u 4 line
    ids+=("$(sed -n 's/.*window \(0x[0-9a-f]*\),.*/\1/p' <<<"$line")")
    timeout=0.5
  done
  kill "$XEV_PID" 2>/dev/null || true
  exec 4<&-
  mapped=""
  for k in "${!ids[@]}"; do
    [ "$(window_name "${ids[$k]}")" = "Dittley" ] && { mapped=${stamps[$k]}; break; }
  done
  if [ -z "$mapped" ]; then echo "no main window within 10 s:" >&2; cat "$WORK/out.$run" >&2; exit 1; fi
  launch_ms+=("$(awk -v a="$start" -v b="$mapped" 'BEGIN{printf "%.1f", (b - a) * 1000}')")
  sleep 0.5  # with the half second above, the start-up has settled for a second
  rss_kb+=("$(awk '/^VmRSS:/{print $2}' "/proc/$APP_PID/status")")
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
  echo "run $run: main window mapped after ${launch_ms[-1]} ms, resident $(awk -v k="${rss_kb[-1]}" 'BEGIN{printf "%.1f", k/1024}') MB"
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END{ if (NR%2) print a[(NR+1)/2]; else printf "%.1f\n", (a[NR/2]+a[NR/2+1])/2 }'; }
echo "median launch to main window: $(median "${launch_ms[@]}") ms (target <= 150 ms)"
echo "median resident size: $(awk -v k="$(median "${rss_kb[@]}")" 'BEGIN{printf "%.1f", k/1024}') MB (target <= 45 MB)"
