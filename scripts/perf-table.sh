#!/usr/bin/env bash
# The figures of the README's performance table, measured on this build, each beside its goal.
# Usage: bash scripts/perf-table.sh [RUNS]   (default 3 runs of each; needs a release build;
# the window row needs xvfb-run, the shares a working perf)
# Each figure is the median of RUNS runs; run it on a quiet machine, the load moves them.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
exe=build/fashion-duel
bench=build/bench/fd_bench
[[ -x "$exe" && -x "$bench" ]] || { echo "perf-table: build first (bash scripts/build.sh)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
row() { printf '| %s | %s | %s |\n' "$1" "$2" "$3"; }

# sim LEVELS EXTRA...: "levels-per-cpu-second microseconds-per-frame" of one fresh run.
sim_rate() {
  local levels="$1"; shift
  local dir; dir="$(mktemp -d -p "$work")"
  "$exe" sim --levels "$levels" --bot best --seed 1 --format jsonl --data-dir "$dir" "$@" 2>/dev/null |
    tail -1 | jq -r '.summary | "\(.levels_per_cpu_second) \(.cpu_seconds / .frames * 1e6)"'
}

echo "| figure | goal | measured |"
echo "|---|---|---|"

# A launch: `sim --levels 0` on an existing data folder beside a hello-world (fmt + sqlite).
bash scripts/startup-bench.sh 100 > "$work/startup"
launch=$(awk '/ sim --levels 0 / { print $1, $7 }' "$work/startup")
row "\`sim --levels 0\`, existing data folder: wall (ms)" "≤ 5" "${launch%% *}"
row "the same against a hello-world linked with libfmt and libsqlite3 (wall)" "≤ 3×" "${launch##* }"

for sandbox in default soak; do
  extra=(); goal="≥ 400"
  [[ $sandbox == soak ]] && { extra=(--sandbox sandbox/soak.json); goal="≥ 300"; }
  : > "$work/rate"; : > "$work/frame"
  for _ in $(seq "$runs"); do
    read -r rate frame < <(sim_rate 200 "${extra[@]}")
    echo "$rate" >> "$work/rate"; echo "$frame" >> "$work/frame"
  done
  row "\`sim --bot best\`, $sandbox sandbox: levels per CPU second" "$goal" "$(median < "$work/rate" | xargs printf '%.0f')"
  row "the same: CPU per frame, everything included (µs)" "—" "$(median < "$work/frame" | xargs printf '%.2f')"
done

# Peak memory over a long run.
dir="$(mktemp -d -p "$work")"
/usr/bin/time -f '%M' -o "$work/rss" "$exe" sim --levels 1000 --bot best --data-dir "$dir" > /dev/null 2>&1
row "peak RSS over 1,000 levels (MB)" "≤ 20" "$(awk '{ printf "%.1f", $1 / 1024 }' "$work/rss")"

# The window at a phone's full size under a virtual display: one seeded level of the best bot.
if command -v xvfb-run > /dev/null; then
  : > "$work/window"
  for _ in $(seq "$runs"); do
    dir="$(mktemp -d -p "$work")"
    xvfb-run -a -s "-screen 0 1200x2000x24" "$exe" play --autoplay best --fast --stats --levels 1 \
      --size 1080x1920 --data-dir "$dir" 2>&1 > /dev/null |
      sed -n 's/.*CPU per frame \([0-9.]*\) ms.*/\1/p' >> "$work/window"
  done
  row "\`play\` at 1080x1920, software renderer: CPU per frame (ms)" "≤ 2" "$(median < "$work/window" | xargs printf '%.2f')"
fi

# The benchmarks' own figures.
"$bench" --benchmark_filter='BM_SessionStart|BM_GameFrame|BM_LevelFlatness|BM_AllocationsPerFrame|BM_GameDataSave|BM_Drain_.*/8/' \
  --benchmark_format=json 2> /dev/null > "$work/bench.json"
pick() { jq -r --arg n "$1" --arg k "$2" '[.benchmarks[] | select(.name | startswith($n)) | .[$k]][0]' "$work/bench.json"; }
row "a later session in the same process: CPU before its first frame (ms)" "≤ 1" \
  "$(pick BM_SessionStart/later:1 real_time | xargs printf '%.2f')"
row "a game frame while the best bot plays, main thread (µs)" "≤ 0.6" "$(pick BM_GameFrame frame_us | xargs printf '%.2f')"
row "cost per level, last ten of 500 against the first ten" "≈ 1" "$(pick BM_LevelFlatness last_vs_first | xargs printf '%.2f')"
row "allocations a frame while the bot plays" "≤ 2" "$(pick BM_AllocationsPerFrame allocations_per_frame | xargs printf '%.2f')"
row "syncs per save" "1" "$(pick BM_GameDataSave fsyncs | xargs printf '%.2f')"
ours=$(pick BM_Drain_CustomDispatcher real_time); mutex=$(pick BM_Drain_MutexDeque real_time)
queue=$(pick BM_Drain_ConcurrentQueue real_time)
row "dispatcher, 8 producers: time against mutex+deque / against the lock-free queue" "< 1 / < 1" \
  "$(awk -v a="$ours" -v b="$mutex" -v c="$queue" 'BEGIN { printf "%.2f / %.2f", a / b, a / c }')"

# Where the CPU of a run goes, from a sampled profile (needs perf and the right to use it).
if command -v perf > /dev/null && perf record -q -o "$work/probe.data" true > /dev/null 2>&1; then
  dir="$(mktemp -d -p "$work")"
  perf record -q -F 2000 --call-graph dwarf -o "$work/perf.data" \
    "$exe" sim --levels 60 --bot best --seed 1 --data-dir "$dir" > /dev/null 2>&1
  perf script -i "$work/perf.data" -F tid,ip,sym,dso 2> /dev/null | python3 scripts/perf-shares.py > "$work/shares"
  share() { awk -v n="$1" '$1 == "share" { name = $2; for (i = 3; i < NF; ++i) name = name " " $i; if (name == n) v = $NF } END { print v + 0 }' "$work/shares"; }
  row "SDK-thread hand-over, share of the run's CPU (%)" "≤ 3" "$(share hand-over)"
  row "sandbox partners, share of the run's CPU (%)" "≤ 10" "$(share "sandbox partners")"
  echo
  echo "Where a 60-level run's CPU goes ($(awk '$1 == "samples" { print $2 }' "$work/shares") samples):"
  awk '$1 == "share" { $1 = ""; print " " $0 " %" }' "$work/shares"
fi
