#!/usr/bin/env bash
# Runs a command against a private PulseAudio server with one null sink "ci", whose monitor
# "ci.monitor" can be recorded. The server lives in its own temporary folder and is stopped
# by its PID when the command ends, however it ends. It runs at real-time priority when run as root.
#   with_pulse.sh [--later] <command> [args...]
# With --later the server is not started: the command starts it with DITTLEY_SOUND_RESTART.
# The command finds in DITTLEY_SOUND_RESTART a command line that kills the server and starts
# it again at the same socket (the new PID is in the file DITTLEY_PULSE_PID_FILE).
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 <command> [args...]" >&2; exit 2; }

alive() { local st; { read -r _ _ st _ < "/proc/$1/stat"; } 2>/dev/null || return 1; [ "$st" != Z ]; }  # a zombie is gone
stop_server() {  # <pid> <signal>
  kill "-$2" "$1" 2>/dev/null
  for _ in $(seq 50); do alive "$1" || break; sleep 0.05; done
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

start_server() {
  HOME="$PA_DIR/home" XDG_RUNTIME_DIR="$PA_DIR/run" pulseaudio -n -F "$PA_DIR/null.pa" --daemonize=no \
    --exit-idle-time=-1 --use-pid-file=no </dev/null >/dev/null 2>&1 &
  PA_PID=$!
  echo "$PA_PID" > "$PA_DIR/pid"
  export PULSE_SERVER="unix:$PA_DIR/native"
  local ready=0
  for _ in $(seq 100); do
    if pactl info >/dev/null 2>&1; then ready=1; break; fi
    kill -0 "$PA_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [ $ready -ne 1 ]; then echo "with_pulse.sh: the private PulseAudio server did not start" >&2; return 1; fi
  # A desktop's sound server runs at real-time priority, so that a loaded machine measures the
  # client, not a starved server. Set once the server is up: it sets its own priority at start.
  [ "$(id -u)" -eq 0 ] && chrt -a -f -p 20 "$PA_PID" >/dev/null 2>&1
  return 0
}

if [ "$1" = --restart ]; then  # --restart <folder>: the server of a running with_pulse.sh
  PA_DIR=$2
  [ -f "$PA_DIR/pid" ] && stop_server "$(cat "$PA_DIR/pid")" KILL
  start_server
  exit $?
fi

PA_DIR=$(mktemp -d); mkdir -p "$PA_DIR/run" "$PA_DIR/home"; chmod 700 "$PA_DIR/run"
PA_PID=""
cleanup() {
  [ -f "$PA_DIR/pid" ] && stop_server "$(cat "$PA_DIR/pid")" TERM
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
later=0
if [ "$1" = --later ]; then later=1; shift; fi
if [ $later -eq 1 ]; then
  export PULSE_SERVER="unix:$PA_DIR/native"
else
  start_server || exit 1
fi
export DITTLEY_PULSE_PID=$PA_PID   # lets a test stop the server mid-playback
export DITTLEY_PULSE_PID_FILE="$PA_DIR/pid"
export DITTLEY_SOUND_RESTART="bash $(readlink -f "$0") --restart $PA_DIR"

"$@"
