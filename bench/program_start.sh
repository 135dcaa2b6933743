# Sourced by bench/idle_cpu.sh and bench/playing_cpu.sh after private_desktop.sh: what both do to
# start the program and to take its figures.
#   start_program <text>   starts it (APP_PID, window), gives its window the input as a user's
#                          click would (there is no window manager to do it, and without it the
#                          access keys go unseen) and types <text> into the message box.
#   snapshot <file>        the scheduler's counts of every thread of the program now
#   figures <a> <b> <s>    from two snapshots <s> seconds apart: "<whole %> <whole wake-ups/s>
#                          <UI thread %> <UI wake-ups/s>"
#   per_thread <a> <b> <s> one line per thread that ran: name, % of one core, wake-ups/s
# CPU time is the scheduler's own count in nanoseconds (/proc/<pid>/task/<tid>/schedstat): the
# clock-tick counts of /proc/<pid>/stat charge a thread that runs a few microseconds at a time
# whole ticks at random, which at 0.1 % is most of the figure. A wake-up is one time a thread was
# put on a processor (the same file's third count): it measures waking up, which costs more
# than the work of a sound program that sleeps between samples. Both are the program's own
# figures, whatever else loads the machine, to within what a busy machine adds in preemptions.
start_program() {
  "$BUILD/dittley" >"$WORK/out" 2>&1 &
  APP_PID=$!
  window=$(xdotool search --sync --onlyvisible --name '^Dittley$' | head -1)
  sleep 1  # the start-up banner has gone
  xdotool mousemove --window "$window" 210 288 click 1
  sleep 0.3
  xdotool type --delay 5 "$1"
}

snapshot() {  # lines "<tid> <name> <ns> <wake-ups>"
  local task
  for task in /proc/"$APP_PID"/task/*; do
    { read -r ns _ runs < "$task/schedstat" && read -r name < "$task/comm"; } 2>/dev/null || continue
    echo "${task##*/} ${name// /_} $ns $runs"
  done >"$1"
}

figures() {
  awk -v s="$3" -v ui="$APP_PID" 'NR == FNR { ns[$1] = $3; runs[$1] = $4; next }
    { n += $3 - ns[$1]; r += $4 - runs[$1]; if ($1 == ui) { un = $3 - ns[$1]; ur = $4 - runs[$1] } }
    END { printf "%.3f %.1f %.3f %.1f", 100 * n / 1e9 / s, r / s, 100 * un / 1e9 / s, ur / s }' "$1" "$2"
}

per_thread() {
  awk -v s="$3" 'NR == FNR { ns[$1] = $3; runs[$1] = $4; next }
    { n = $3 - ns[$1]; r = $4 - runs[$1]; if (r > 0) printf "  %-16s %6.3f %% %6.1f wake-ups/s\n", $2, 100 * n / 1e9 / s, r / s }' "$1" "$2"
}
