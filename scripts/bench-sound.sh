#!/usr/bin/env bash
# The sound-quality benchmark. Builds what it needs (Release), starts a private sound server with
# a null sink, plays passages through the real tone player and PortAudio voice, records the
# server's monitor, and prints the figures with their targets; the table also goes to
# docs/sound-quality.md. Takes about six minutes. Not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=build/bench

if [ "${1:-}" = "--runs" ]; then
  # Inside the private server (with_pulse.sh): every run, one after another.
  work=$2
  driver=$build/bench/sound/dittley_sound_driver
  recorder=$build/bench/sound/dittley_sound_recorder
  paris() { local s=""; for _ in $(seq "$1"); do s+="PARIS "; done; printf '%s' "${s% }"; }

  record_and_play() {  # <name> <text> <dot length> <hz> [repaint ms]
    local name=$1; shift
    "$recorder" "$work/$name.f32" "$work/$name.offset" 120 2>"$work/$name.recorder.log" &
    local rec=$!
    for _ in $(seq 200); do [ -e "$work/$name.f32.started" ] && break; sleep 0.02; done
    sleep 0.3
    "$driver" "$work/$name.notes" "$@"
    sleep 0.4
    touch "$work/$name.f32.stop"
    wait "$rec"
    echo "  $name done" >&2
  }

  record_and_play w20 "$(paris 13)" 13 667
  record_and_play w15 "$(paris 9)" 19 667
  record_and_play w10 "$(paris 6)" 33 667
  record_and_play w5 "$(paris 3)" 67 667
  record_and_play hz333 "$(paris 4)" 13 333
  record_and_play hz1000 "$(paris 4)" 13 1000
  record_and_play repaint "$(paris 5)" 13 667 3

  # Two other processes keep two cores busy for the whole 60 s passage.
  burners=()
  for _ in 1 2; do bash -c 'while :; do :; done' & burners+=($!); done
  record_and_play stress "$(paris 26)" 13 667
  kill "${burners[@]}"; wait "${burners[@]}" 2>/dev/null || true

  # The whole program, window and all, playing 30 s.
  DITTLEY_BUILD="$root/$build" bash bench/playing_cpu.sh "$work" >&2
  echo "  program done" >&2
  DITTLEY_BUILD="$root/$build" bash bench/idle_cpu.sh "$work" >&2   # idle and paused, 30 s each

  # Last, because it ends the server: stop it 3 s into a passage.
  ( sleep 3.5; kill -9 "$DITTLEY_PULSE_PID" ) &
  killer=$!
  "$driver" "$work/loss.notes" "$(paris 4)" 13 667
  wait "$killer" || true
  echo "  loss done" >&2
  exit 0
fi

bash scripts/install-deps.sh
cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DDITTLEY_TESTS=OFF -DDITTLEY_BENCH=ON >/dev/null
cmake --build $build -j 8 --target dittley dittley_sound_driver dittley_sound_recorder dittley_sound_report dittley_click >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
started=$(date -u '+%Y-%m-%d %H:%M UTC')
echo "Playing and recording (about five minutes)..." >&2
bash tests/support/with_pulse.sh bash "$root/scripts/bench-sound.sh" --runs "$work"
$build/bench/sound/dittley_sound_report "$work" | tee "$work/table.md"

machine="$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
{
  echo "# Sound quality"
  echo
  echo "Measured $started with \`bash scripts/bench-sound.sh\` on $machine."
  echo
  cat "$work/table.md"
  echo
  cat bench/sound/method.md
} > docs/sound-quality.md
echo "Written to docs/sound-quality.md" >&2
