#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang with ASan+UBSan) and runs each for
# SECONDS (default 60), or only the targets named after it:
#
#   bash scripts/fuzz.sh [seconds] [target...]
#
# Each starts from its seed inputs in fuzz/corpus/<target>/ (left as committed) and the
# inputs found by earlier runs in $FD_FUZZ_WORK/<target>/ (default build/fuzz/corpus).
# The whole libFuzzer output goes to build/fuzz/logs/<target>.log; the terminal gets the
# last progress line (executions, cov, ft) and the final stats, or the failure.
# A failing input is written to build/fuzz/artifacts/<target>/ and the script exits 1.
# FD_FUZZ_SEED fixes the mutator's seed (default 1, so a run can be repeated);
# FD_FUZZ_JOBS > 1 fuzzes in that many processes; FD_JOBS bounds the build.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
case "$seconds" in
  '' | *[!0-9]* | 0)
    echo "usage: bash scripts/fuzz.sh [seconds] [target...] (seconds: a whole number above 0, not '$seconds')" >&2
    exit 2
    ;;
esac
jobs="${FD_JOBS:-$(nproc)}"
seed="${FD_FUZZ_SEED:-1}"
work="${FD_FUZZ_WORK:-build/fuzz/corpus}"
fuzz_jobs="${FD_FUZZ_JOBS:-1}"

bash scripts/build.sh fuzz -j "$jobs"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < build/fuzz/fuzz-targets.txt
fi

for target in "${targets[@]}"; do
  binary="build/fuzz/fuzz/fd_fuzz_$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz: no target '$target' (targets: $(tr '\n' ' ' < build/fuzz/fuzz-targets.txt))" >&2
    exit 2
  fi
  mkdir -p "$work/$target" "build/fuzz/artifacts/$target" build/fuzz/logs
  options=(-seed="$seed" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1
           -artifact_prefix="build/fuzz/artifacts/$target/")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  [ "$fuzz_jobs" -gt 1 ] && options+=(-fork="$fuzz_jobs")
  log="build/fuzz/logs/$target.log"
  echo "fuzz: $target for ${seconds}s (log: $log)" >&2
  status=0
  "$binary" "${options[@]}" "$work/$target" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 80 "$log" >&2
    echo "fuzz: $target failed (exit $status); the input is in build/fuzz/artifacts/$target/" >&2
    exit 1
  fi
  grep -E '^#[0-9]+:?[[:space:]].*cov:' "$log" | tail -n 1 >&2 || true
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log" >&2 || true
done
