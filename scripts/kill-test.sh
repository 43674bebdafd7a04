#!/usr/bin/env bash
# Kills a saving game with SIGKILL at random points and checks after each kill that the saved
# game ("GameData" in the device store) reads back as one whole JSON document and that its
# selectedLevel never goes back.
#
#   bash scripts/kill-test.sh [KILLS] [GAME] [KILL_LIBRARY]
#
# Defaults: 300 kills, build/fashion-duel, build/tests/libfd_kill_at.so (both come with the
# release build). Each run plays on in the same data dir from where the last one was killed.
#
# The kill points are the game's own file operations, not a clock: the preloaded library
# ends the game at a random write or sync of its store (before or after it), a few levels
# into the run, so every kind of point is reached: opening after a crash, a save's commit,
# its sync, a checkpoint. KILL_TEST_SEED makes the points repeatable.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
kills="${1:-300}"
game="${2:-$root/build/fashion-duel}"
library="${3:-$root/build/tests/libfd_kill_at.so}"
seed="${KILL_TEST_SEED:-$$}"
RANDOM="$seed"

command -v jq >/dev/null || { echo "kill-test: jq is missing (bash scripts/setup.sh installs it)" >&2; exit 1; }
[ -x "$game" ] || { echo "kill-test: no game at $game (build the release preset first)" >&2; exit 1; }
[ -f "$library" ] || { echo "kill-test: no kill library at $library (build the release preset first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
data="$work/data"
mkdir "$data"

previous=-1
for ((k = 1; k <= kills; k++)); do
  # A save is a write and a sync; each paid ad impression also writes the revenue campaign's
  # counters, so 240 operations reach a few levels in.
  at=$((RANDOM % 240 + 1))
  after=$((RANDOM % 2))
  where="kill $k of $kills (seed $seed, operation $at, $([ "$after" = 1 ] && echo after || echo before) it)"
  status=0
  LD_PRELOAD="$library" FD_KILL_AT="$at" FD_KILL_AFTER="$after" \
    "$game" sim --levels 100000 --bot best --seed "$k" --data-dir "$data" >/dev/null 2>"$work/stderr" &
  # The shell's own notice of the kill goes nowhere.
  { wait $! || status=$?; } 2>/dev/null
  [ "$status" -eq 137 ] || { echo "kill-test: $where: the game ended with $status, not by the kill: $(cat "$work/stderr")" >&2; exit 1; }

  if ! doc="$("$game" prefs --data-dir "$data" get GameData 2>"$work/stderr")"; then
    # Killed before the first save: nothing to read yet, which is only right until one is seen.
    if [ "$previous" -lt 0 ] && grep -q 'no key "GameData"' "$work/stderr"; then continue; fi
    echo "kill-test: $where: the saved game cannot be read: $(cat "$work/stderr")" >&2
    exit 1
  fi
  if ! level="$(jq -er '.selectedLevel | numbers' <<<"$doc" 2>/dev/null)"; then
    echo "kill-test: $where: the saved game is not a whole document with a selectedLevel: ${doc:0:200}" >&2
    exit 1
  fi
  if [ "$level" -lt "$previous" ]; then
    echo "kill-test: $where: selectedLevel went back from $previous to $level" >&2
    exit 1
  fi
  previous="$level"
done

if [ "$previous" -le 0 ]; then
  echo "kill-test: no run lived long enough to save a level (seed $seed)" >&2
  exit 1
fi
echo "kill-test: $kills kills, every saved game whole, selectedLevel never went back, reached $previous (seed $seed)"
