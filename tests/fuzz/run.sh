#!/usr/bin/env bash
# Fuzzes the text-file preparation and the settings load, both at once, for a set time under
# AddressSanitizer and UndefinedBehaviorSanitizer, then merges what was found into the corpus
# kept in the repository (which the test command replays in every build).
#   bash tests/fuzz/run.sh [seconds per target, default 600] [targets...]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}; shift || true
targets=("$@")
[ $# -eq 0 ] && targets=(text_file settings_load)
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DDITTLEY_SANITIZE=ON -DDITTLEY_FUZZ=ON -DDITTLEY_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# A text file decides its text within its first 128,000 bytes: inputs that long reach the limit.
declare -A max_len=([text_file]=140000 [settings_load]=8192)
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for t in "${targets[@]}"; do
  work="$build/work/$t"; mkdir -p "$work/found" "$work/artifacts"
  cp -n tests/fuzz/corpus/"$t"/* "$work/found/" 2>/dev/null || true
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/found" \
    >"$work/log.txt" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then echo "$t: no property broken"; else echo "$t: FAILED, see $build/work/$t/log.txt"; status=1; fi
  grep -E "^stat::|^#[0-9]+ +DONE" "$build/work/$t/log.txt" || true
  ls "$build/work/$t/artifacts"
  # Keep a small corpus: only the inputs that add coverage.
  merged="$build/work/$t/merged"; rm -rf "$merged"; mkdir -p "$merged"
  "$build/tests/fuzz/fuzz_$t" -merge=1 -max_len="${max_len[$t]}" "$merged" tests/fuzz/corpus/"$t" \
    "$build/work/$t/found" >>"$build/work/$t/merge.txt" 2>&1
  rm -f tests/fuzz/corpus/"$t"/*; cp "$merged"/* tests/fuzz/corpus/"$t"/
  echo "$t: corpus $(ls tests/fuzz/corpus/"$t" | wc -l) files, $(du -sh tests/fuzz/corpus/"$t" | cut -f1)"
done
exit $status
