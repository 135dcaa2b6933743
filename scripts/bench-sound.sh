#!/usr/bin/env bash
# The sound-quality benchmark. Builds what it needs (Release), and on each of three sound set-ups
# (a private PulseAudio, a private PipeWire at quantum 256, the same at quantum 1024, each with
# a null sink) plays passages through the real tone player and the program's voice, records the
# server's monitor, and prints the figures with their targets, the set-ups side by side. The
# report, table and method, goes to build/bench/sound-quality.md, and to docs/sound-quality.md
# only with --write-docs. Takes about 25 minutes, about eight of them per set-up. Not part of the
# test command. pw2048, PipeWire at the largest quantum its graph runs at, is measured only when
# named.
#   bash scripts/bench-sound.sh [--write-docs] [pa] [pw256] [pw1024] [pw2048]   (default: the first three, in that order)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=build/bench
tools=$build/bench/sound

if [ "${1:-}" = "--runs" ]; then
  # Inside one private server (with_pulse.sh or with_pipewire.sh): every run, one after another.
  work=$2
  paris() { local s=""; for _ in $(seq "$1"); do s+="PARIS "; done; printf '%s' "${s% }"; }
  root_user() { [ "$(id -u)" -eq 0 ]; }
  # As a desktop runs them: the server (set by its script) and the recorder at real-time
  # priority, the program at normal priority. The stall tool sits above them all, so that its
  # stops last what they should.
  rt20=() rt30=()
  if root_user; then rt20=(chrt -f 20) rt30=(chrt -f 30); fi
  policy() { chrt -p "$1" 2>/dev/null | awk -F': ' '/policy/{p=$2} /priority/{print p " " $2}' | sed 's/^SCHED_//'; }
  server_pids() {  # "<pid> <name>" of the sound server's processes, PipeWire's too when it runs
    ps -p "$DITTLEY_PULSE_PID" -o pid=,comm=
    if [ "${DITTLEY_SOUND_SERVER:-}" = pipewire ]; then
      ps --ppid "$PPID" -o pid=,comm= | awk '$2 == "pipewire"'
    fi
  }

  pactl info | awk -F': ' '/^Server Name/{n=$2} /^Server Version/{v=$2} END{print n " " v}' >"$work/server.txt"
  if [ -n "${DITTLEY_BENCH_FORCE_QUANTUM:-}" ]; then
    # Pins the quantum, so that the column means the same on a virtual machine (whose stock
    # PipeWire raises the minimum to 1024) as on bare metal.
    pw-metadata -n settings 0 clock.force-quantum "$DITTLEY_BENCH_FORCE_QUANTUM" >/dev/null
  fi

  # <name> <text> <dot length> <hz> [repaint ms]. STALLS="<count> <ms> <span s> <seed>" stops
  # the driver process that often while it plays. REC_AFTER=<s> starts the driver first and the
  # recorder that much later: a recording of a long idle would only measure the sink's clock
  # against the steady one (PulseAudio's null sink drifts by 0.3 ms a second).
  record_and_play() {
    local name=$1; shift
    local graph=""
    if [ "${DITTLEY_SOUND_SERVER:-}" = pipewire ]; then
      # Every cycle of the graph while it records: one in which a node of the server did not
      # finish in time damages the recording whatever the voice gave it. (It leaves plot files
      # in its working folder; started in the background, it ends on SIGTERM.)
      mkdir -p "$work/$name.graph"
      ( cd "$work/$name.graph" && exec pw-profiler -o "$work/$name.graph.log" >/dev/null 2>&1 ) &
      graph=$!
    fi
    local driver=""
    if [ -n "${REC_AFTER:-}" ]; then
      "$tools/dittley_sound_driver" "$work/$name.notes" "$@" &
      driver=$!
      sleep "$REC_AFTER"
    fi
    "${rt20[@]}" "$tools/dittley_sound_recorder" "$work/$name.f32" "$work/$name.offset" 120 \
      2>"$work/$name.recorder.log" &
    local rec=$!
    for _ in $(seq 200); do [ -e "$work/$name.f32.started" ] && break; sleep 0.02; done
    sleep 0.3
    if [ -z "$driver" ]; then
      DITTLEY_BENCH_CYCLE_ORIGIN="$work/$name.f32.cycle" "$tools/dittley_sound_driver" "$work/$name.notes" "$@" &
      driver=$!
    fi
    local staller=""
    if [ -n "${STALLS:-}" ]; then
      # shellcheck disable=SC2086  # four numbers
      "${rt30[@]}" "$tools/dittley_stall" "$driver" "$work/$name.notes.playing" $STALLS "$work/$name.stalls" &
      staller=$!
    fi
    if [ "$name" = w20 ]; then
      local line="" p n
      while read -r p n; do line+="$n $(policy "$p"), "; done < <(server_pids)
      line+="recorder $(policy "$rec"), player $(policy "$driver") (the program's too)"
      root_user && line+=", stall tool FIFO 30"
      echo "$line" >"$work/priority.txt"
    fi
    if [ "$name" = hz1000 ] && [ "${DITTLEY_SOUND_SERVER:-}" = pipewire ]; then
      # The quantum the graph runs at while the voice plays: one profiler line per cycle.
      # (It leaves plot files in its working folder.)
      ( sleep 3; cd "$work" && { timeout 2 pw-profiler -o "$work/profiler.log" >/dev/null 2>&1 || true; }
        awk '{print $4}' "$work/profiler.log" | sort -n | awk '{v[NR]=$1} END{if (NR) printf "%.0f\n", v[int((NR+1)/2)] * 48000 / 1e6}' \
          >"$work/quantum.txt" ) &
      local profiler=$!
    fi
    wait "$driver"
    [ -n "$staller" ] && { wait "$staller" || echo "  $name: the stall tool failed" >&2; }
    [ -n "${profiler:-}" ] && wait "$profiler"
    sleep 0.4
    touch "$work/$name.f32.stop"
    wait "$rec"
    [ -n "$graph" ] && { kill -TERM "$graph" 2>/dev/null; wait "$graph" 2>/dev/null || true; }
    echo "  $name done" >&2
  }

  # The six runs the PlayMorse row is taken from call it at six points of the server's cycle
  # (bench/sound/cycle_phase.h).
  DITTLEY_BENCH_CYCLE_POINT=0/6 record_and_play w20 "$(paris 13)" 13 667
  # The same passage a minute after the voice opened, as a user's first Play comes.
  # (The driver plays some 61.5 s after it starts: it opens the voice, waits for it, and idles.)
  export DITTLEY_BENCH_IDLE_S=60
  REC_AFTER=58.5 record_and_play idle60 "$(paris 13)" 13 667
  unset DITTLEY_BENCH_IDLE_S
  DITTLEY_BENCH_CYCLE_POINT=1/6 record_and_play w15 "$(paris 9)" 19 667
  DITTLEY_BENCH_CYCLE_POINT=2/6 record_and_play w10 "$(paris 6)" 33 667
  DITTLEY_BENCH_CYCLE_POINT=3/6 record_and_play w5 "$(paris 3)" 67 667
  DITTLEY_BENCH_CYCLE_POINT=4/6 record_and_play hz333 "$(paris 4)" 13 333
  DITTLEY_BENCH_CYCLE_POINT=5/6 record_and_play hz1000 "$(paris 4)" 13 1000
  record_and_play repaint "$(paris 5)" 13 667 3

  # Ten 40 ms stops spread over the 31 s passage; one 80 ms stop in a 10 s one.
  STALLS="10 40 30 12" record_and_play stall10 "$(paris 13)" 13 667
  STALLS="1 80 9 80" record_and_play stall80 "$(paris 4)" 13 667

  # Two other processes keep two cores busy for a 31 s passage.
  burners=()
  for _ in 1 2; do bash -c 'while :; do :; done' & burners+=($!); done
  record_and_play stress "$(paris 13)" 13 667
  kill "${burners[@]}"; wait "${burners[@]}" 2>/dev/null || true

  # Every core busy for a 60 s passage.
  burners=()
  for _ in $(seq "$(nproc)"); do bash -c 'while :; do :; done' & burners+=($!); done
  nproc >"$work/allcores.loops"
  record_and_play allcores "$(paris 26)" 13 667
  kill "${burners[@]}"; wait "${burners[@]}" 2>/dev/null || true

  # The whole program, window and all, playing 30 s, then its six presses: the graph is watched
  # through all of them, as through the driver's runs.
  graph=""
  if [ "${DITTLEY_SOUND_SERVER:-}" = pipewire ]; then
    mkdir -p "$work/program.graph"
    ( cd "$work/program.graph" && exec pw-profiler -o "$work/program.graph.log" >/dev/null 2>&1 ) &
    graph=$!
  fi
  DITTLEY_BUILD="$root/$build" bash bench/playing_cpu.sh "$work" >&2
  [ -n "$graph" ] && { kill -TERM "$graph" 2>/dev/null; wait "$graph" 2>/dev/null || true; }
  echo "  program done" >&2
  DITTLEY_BUILD="$root/$build" bash bench/idle_cpu.sh "$work" >&2   # idle and paused, 30 s each

  # Last, because it ends the server: stop it 3 s into a passage.
  ( sleep 3.5; kill -9 "$DITTLEY_PULSE_PID" ) &
  killer=$!
  "$tools/dittley_sound_driver" "$work/loss.notes" "$(paris 4)" 13 667
  wait "$killer" || true
  echo "  loss done" >&2
  exit 0
fi

setups=()
write_docs=""
for a in "$@"; do
  case $a in
    pa | pw256 | pw1024 | pw2048) setups+=("$a") ;;
    --write-docs) write_docs=1 ;;
    *) echo "usage: $0 [--write-docs] [pa] [pw256] [pw1024] [pw2048]" >&2; exit 2 ;;
  esac
done
chosen=("${setups[@]}")  # as given, for the report's heading
[ ${#setups[@]} -gt 0 ] || setups=(pa pw256 pw1024)

bash scripts/install-deps.sh
cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DDITTLEY_TESTS=OFF -DDITTLEY_BENCH=ON >/dev/null
cmake --build $build -j 8 --target dittley dittley_sound_driver dittley_sound_recorder dittley_sound_report \
  dittley_click dittley_screen_watch dittley_stall >/dev/null

work=$(mktemp -d)
# DITTLEY_BENCH_KEEP=1 keeps the recordings and timelines, to look into a figure.
trap 'if [ -n "${DITTLEY_BENCH_KEEP:-}" ]; then echo "Runs kept in $work" >&2; else rm -rf "$work"; fi' EXIT
started=$(date -u '+%Y-%m-%d %H:%M UTC')
columns=()
for s in "${setups[@]}"; do
  mkdir -p "$work/$s"
  runs=(bash "$root/scripts/bench-sound.sh" --runs "$work/$s")
  case $s in
    pa) echo "PulseAudio: playing and recording (about six minutes)..." >&2
        bash tests/support/with_pulse.sh "${runs[@]}"
        columns+=("PulseAudio=$work/$s") ;;
    pw256) echo "PipeWire at quantum 256: playing and recording (about six minutes)..." >&2
        DITTLEY_BENCH_FORCE_QUANTUM=256 bash tests/support/with_pipewire.sh "${runs[@]}"
        columns+=("PipeWire, quantum 256=$work/$s") ;;
    pw1024) echo "PipeWire at quantum 1024: playing and recording (about six minutes)..." >&2
        # As PipeWire's stock virtual-machine setting and users who save power set it.
        DITTLEY_PW_QUANTUM=1024 bash tests/support/with_pipewire.sh "${runs[@]}"
        columns+=("PipeWire, quantum 1024=$work/$s") ;;
    pw2048) echo "PipeWire at quantum 2048: playing and recording (about six minutes)..." >&2
        DITTLEY_PW_QUANTUM=2048 bash tests/support/with_pipewire.sh "${runs[@]}"
        columns+=("PipeWire, quantum 2048=$work/$s") ;;
  esac
done
# Figures of the program that need no sound set-up go here, before the table is written.

$tools/dittley_sound_report "${columns[@]}" | tee "$work/table.md"

machine="$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
report=$build/sound-quality.md
{
  echo "# Sound quality"
  echo
  echo "Measured $started with \`bash scripts/bench-sound.sh${chosen[*]:+ ${chosen[*]}}\` on $machine."
  echo
  cat "$work/table.md"
  echo
  cat bench/sound/method.md
} > "$report"
echo "Written to $report" >&2
if [ -n "$write_docs" ]; then
  cp "$report" docs/sound-quality.md
  echo "Written to docs/sound-quality.md" >&2
fi
