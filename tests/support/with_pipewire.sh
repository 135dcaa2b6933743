#!/usr/bin/env bash
# Runs a command against a private PipeWire with its PulseAudio-protocol server, as a Debian 12 or 13
# desktop runs them, with one null sink "ci" whose monitor "ci.monitor" can be recorded. Every
# process lives in its own temporary folders and session bus, runs at real-time priority as a
# desktop's sound server does, and is stopped by its PID when the command ends, however it ends.
#   with_pipewire.sh [--later] <command> [args...]
# With --later the PulseAudio-protocol server is not started (PipeWire itself is): the command
# starts it with DITTLEY_SOUND_RESTART.
# DITTLEY_PW_QUANTUM=<frames> sets the graph's minimum quantum (PipeWire's virtual-machine
# override sets 1024); unset, the stream gets what it asks for.
# The command finds in DITTLEY_SOUND_RESTART a command line that kills the PulseAudio-protocol
# server and starts it again at the same socket (the new PID is in DITTLEY_PULSE_PID_FILE).
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 <command> [args...]" >&2; exit 2; }

alive() { local st; { read -r _ _ st _ < "/proc/$1/stat"; } 2>/dev/null || return 1; [ "$st" != Z ]; }  # a zombie is gone
realtime() { [ "$(id -u)" -eq 0 ] && chrt -a -f -p 20 "$1" >/dev/null 2>&1; return 0; }
start_pulse_server() {  # <folder>
  pipewire-pulse </dev/null >>"$1/pipewire-pulse.log" 2>&1 &
  PP_PID=$!; echo "$PP_PID" > "$1/pulse.pid"; realtime "$PP_PID"
}
pulse_server_up() {
  pactl info 2>/dev/null | grep -q 'on PipeWire' && pactl list short sinks 2>/dev/null | grep -q '^[0-9]*[[:space:]]ci[[:space:]]'
}

if [ "$1" = --restart ]; then  # --restart <folder>: the server of a running with_pipewire.sh
  if [ -f "$2/pulse.pid" ]; then
    old=$(cat "$2/pulse.pid")
    kill -9 "$old" 2>/dev/null
    for _ in $(seq 100); do alive "$old" || break; sleep 0.02; done
  fi
  start_pulse_server "$2"
  for _ in $(seq 200); do pulse_server_up && { pactl set-default-sink ci >/dev/null 2>&1; exit 0; }; sleep 0.05; done
  echo "with_pipewire.sh: the PulseAudio-protocol server did not start again" >&2
  exit 1
fi

PW=$(mktemp -d); mkdir -p "$PW/run" "$PW/home" "$PW/cfg/pipewire/pipewire.conf.d"; chmod 700 "$PW/run"
pids=()
cleanup() {
  local p
  # A server started again by --restart is no child of this shell: stop it by its PID too.
  [ -f "$PW/pulse.pid" ] && pids+=("$(cat "$PW/pulse.pid")")
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
  rm -rf "$PW"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cat > "$PW/cfg/pipewire/pipewire.conf.d/10-null.conf" <<'CONF'
context.objects = [
  { factory = adapter
    args = { factory.name = support.null-audio-sink  node.name = "ci"  media.class = "Audio/Sink"
             object.linger = true  audio.position = [ FL FR ]  audio.rate = 48000
             monitor.channel-volumes = true } }
]
CONF
export HOME="$PW/home" XDG_RUNTIME_DIR="$PW/run" XDG_CONFIG_HOME="$PW/cfg"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$PW/run/bus"
unset PULSE_SERVER
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" </dev/null >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$PW/run/bus" ] && break; sleep 0.02; done

pipewire </dev/null >"$PW/pipewire.log" 2>&1 &
pids+=($!); realtime $!
for _ in $(seq 100); do [ -S "$PW/run/pipewire-0" ] && break; sleep 0.02; done
wireplumber </dev/null >"$PW/wireplumber.log" 2>&1 &
pids+=($!)
later=0
if [ "$1" = --later ]; then later=1; shift; fi
PP_PID=""
if [ $later -eq 0 ]; then
  start_pulse_server "$PW"
  pids+=($PP_PID)
fi

export PULSE_SERVER="unix:$PW/run/pulse/native"
export DITTLEY_PULSE_PID=$PP_PID   # lets a test stop the server mid-playback
export DITTLEY_PULSE_PID_FILE="$PW/pulse.pid"
export DITTLEY_SOUND_RESTART="bash $(readlink -f "$0") --restart $PW"
export DITTLEY_SOUND_SERVER=pipewire
graph_up() { pw-cli ls Node 2>/dev/null | grep -q 'node.name = "ci"'; }
ready=0
for _ in $(seq 200); do
  if [ $later -eq 1 ]; then
    graph_up && { ready=1; break; }
  else
    pulse_server_up && { ready=1; break; }
    kill -0 "$PP_PID" 2>/dev/null || break
  fi
  sleep 0.05
done
if [ $ready -ne 1 ]; then
  echo "with_pipewire.sh: the private PipeWire server did not start" >&2
  tail -n 5 "$PW"/*.log >&2
  exit 1
fi
[ $later -eq 0 ] && pactl set-default-sink ci >/dev/null 2>&1
if [ -n "${DITTLEY_PW_QUANTUM:-}" ]; then
  pw-metadata -n settings 0 clock.min-quantum "$DITTLEY_PW_QUANTUM" >/dev/null
fi

"$@"
