#!/usr/bin/env bash
# Runs a command against a private PulseAudio server with one null sink "ci", whose monitor
# "ci.monitor" can be recorded. The server lives in its own temporary folder and is stopped
# by its PID when the command ends, however it ends. It runs at real-time priority when run as root.
#   with_pulse.sh <command> [args...]
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 <command> [args...]" >&2; exit 2; }

PA_DIR=$(mktemp -d); mkdir -p "$PA_DIR/run" "$PA_DIR/home"; chmod 700 "$PA_DIR/run"
PA_PID=""
cleanup() {
  if [ -n "$PA_PID" ]; then
    kill "$PA_PID" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$PA_PID" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$PA_PID" 2>/dev/null
    wait "$PA_PID" 2>/dev/null
  fi
  rm -rf "$PA_DIR"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Without norewinds=1 the monitor records garbage.
cat > "$PA_DIR/null.pa" <<PA
load-module module-null-sink sink_name=ci rate=48000 channels=2 norewinds=1
load-module module-native-protocol-unix auth-anonymous=1 socket=$PA_DIR/native
set-default-sink ci
set-default-source ci.monitor
PA
HOME="$PA_DIR/home" XDG_RUNTIME_DIR="$PA_DIR/run" pulseaudio -n -F "$PA_DIR/null.pa" --daemonize=no \
  --exit-idle-time=-1 --use-pid-file=no </dev/null >/dev/null 2>&1 &
PA_PID=$!
export PULSE_SERVER="unix:$PA_DIR/native"
export DITTLEY_PULSE_PID=$PA_PID   # lets a test stop the server mid-playback
ready=0
for _ in $(seq 100); do
  if pactl info >/dev/null 2>&1; then ready=1; break; fi
  kill -0 "$PA_PID" 2>/dev/null || break
  sleep 0.05
done
if [ $ready -ne 1 ]; then echo "with_pulse.sh: the private PulseAudio server did not start" >&2; exit 1; fi
# A desktop's sound server runs at real-time priority, so that a loaded machine measures the
# client, not a starved server. Set once the server is up: it sets its own priority at start.
[ "$(id -u)" -eq 0 ] && chrt -a -f -p 20 "$PA_PID" >/dev/null 2>&1

"$@"
