#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (cmake -DVORLENT_FUZZ=ON, README "Fuzzing") each for a
# fixed time, starting from the seeds in fuzz/corpus/<target>/ (only read) and the dictionary
# fuzz/dict/<target>.dict when there is one. Prints each target's executions, executions per second
# and final corpus size, and exits with 1 when any target found a crash, a leak, a hang or a memory
# blow-up (the input that did it is kept in the findings folder, named after the target).
#
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]      e.g. fuzz/run.sh build-fuzz 600 script ogg
#
# Environment: FUZZ_JOBS targets at a time (default 1); FUZZ_WORK a folder that keeps the grown
# corpora (FUZZ_WORK/corpus/<target>, fed again to the next run) and the findings
# (FUZZ_WORK/findings) (default: a temporary folder, removed unless something was found);
# FUZZ_KEEP_GOING=1 runs each target in libFuzzer's fork mode, which records a finding and goes on
# fuzzing instead of stopping at the first one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]}"
seconds="${2:?usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]}"
shift 2
bin="$(cd "$build" && pwd)/bin"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$bin"/fuzz_*; do
    name="${program##*/fuzz_}"
    [ "$name" = make_seeds ] || targets+=("$name")
  done
fi

if [ -n "${FUZZ_WORK:-}" ]; then
  work="$FUZZ_WORK"
  keep=1
else
  work="$(mktemp -d)"
  keep=0
fi
mkdir -p "$work/findings" "$work/logs" "$work/tmp"
# Every target makes its game and save folders under TMPDIR: whatever a crashed run leaves there
# goes with the work folder.
export TMPDIR="$work/tmp"
# The leak checker runs after every input that allocated more than it freed, and at the exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# What the system libraries lose themselves (fuzz/lsan.supp) is not a finding of the engine.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/lsan.supp:print_suppressions=0}"
if ! command -v llvm-symbolizer > /dev/null && [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi

# Limits per input: the document targets stop their own scripts after 100 ms, every other target
# reads one small file, so 10 s is a hang; 2 GiB of memory is far beyond what any input needs.
run_target() {
  local target="$1"
  local program="$bin/fuzz_$target"
  local corpus="$work/corpus/$target"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$work/findings/$target-")
  [ -f "$here/dict/$target.dict" ] && options+=(-dict="$here/dict/$target.dict")
  [ "${FUZZ_KEEP_GOING:-0}" = 1 ] && options+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  mkdir -p "$corpus"
  if [ ! -x "$program" ]; then
    echo "$target: no program $program" > "$work/logs/$target.log"
    return 1
  fi
  "$program" "${options[@]}" "$corpus" "$here/corpus/$target" > "$work/logs/$target.log" 2>&1
}

summary() {
  local target="$1" status="$2"
  local log="$work/logs/$target.log"
  local runs speed corpus
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  corpus=$(grep -o 'corp: [0-9]*/[0-9a-zA-Z]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  if [ "${FUZZ_KEEP_GOING:-0}" = 1 ]; then
    # Fork mode reports "#RUNS: cov: .. corp: N exec/s .. oom/timeout/crash: O/T/C time: Ss".
    local last
    last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
    runs=$(sed -E 's/^#([0-9]+):.*/\1/' <<< "$last")
    corpus=$(sed -E 's/.* corp: ([0-9]+) .*/\1/' <<< "$last")
    speed=$(( ${runs:-0} / seconds ))
    if compgen -G "$work/findings/$target-*" > /dev/null; then
      status=1
      echo "$target: findings (out of memory/time-outs/crashes):" \
        "$(sed -E 's/.*oom\/timeout\/crash: ([0-9/]+).*/\1/' <<< "$last")" >> "$log"
    fi
  fi
  if [ "$status" -eq 0 ]; then
    printf '%-12s ok       %10s runs %6s/s  corpus %s\n' "$target" "${runs:-?}" "${speed:-?}" "${corpus:-?}"
  else
    printf '%-12s FAILED (%s) %10s runs %6s/s  corpus %s\n' "$target" "$status" "${runs:-?}" "${speed:-?}" \
      "${corpus:-?}"
    { grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|artifact_prefix|.*: findings)' "$log" || true; } |
      head -5 | sed 's/^/    /'
    failed=1
  fi
}

failed=0
jobs_max="${FUZZ_JOBS:-1}"
declare -A pids=()
finish_one() {
  local pid target status=0
  wait -n -p pid "${!pids[@]}" || status=$?
  target="${pids[$pid]}"
  unset "pids[$pid]"
  summary "$target" "$status"
}
for target in "${targets[@]}"; do
  while [ ${#pids[@]} -ge "$jobs_max" ]; do finish_one; done
  run_target "$target" &
  pids[$!]="$target"
done
while [ ${#pids[@]} -gt 0 ]; do finish_one; done

rm -rf "$work/tmp"
if [ "$failed" -ne 0 ]; then
  echo "findings and logs: $work"
  exit 1
fi
[ "$keep" -eq 1 ] || rm -rf "$work"
