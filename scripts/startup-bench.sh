#!/usr/bin/env bash
# The cost of a launch: `sim --levels 0` on a data folder that exists, beside a hello-world
# linked with libfmt and libsqlite3 (bench/startup/Hello.cpp) built with the project's
# compiler and release flags; N runs of each (default 200), interleaved, their medians and
# the ratios to the hello-world's. Usage: bash scripts/startup-bench.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-200}"
[ -x build/fashion-duel ] || bash scripts/build.sh release >/dev/null
cache=build/CMakeCache.txt
value() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
cxx="$(value CMAKE_CXX_COMPILER)"
flags="$(value CMAKE_CXX_FLAGS) $(value CMAKE_CXX_FLAGS_RELWITHDEBINFO) $(value CMAKE_EXE_LINKER_FLAGS)"
out=build/startup-bench
mkdir -p "$out"
# shellcheck disable=SC2086
"$cxx" -std=c++20 $flags bench/startup/Hello.cpp -o "$out/hello" -lfmt -lsqlite3
"$cxx" -std=c++20 -O2 bench/startup/LaunchTimer.cpp -o "$out/launch-timer"
rm -rf "$out/data"
build/fashion-duel sim --levels 0 --data-dir "$out/data" >/dev/null 2>&1
echo "startup-bench: $runs interleaved runs each, medians"
"$out/launch-timer" "$runs" -- "$out/hello" \
    -- build/fashion-duel sim --levels 0 --data-dir "$out/data" \
    -- build/fashion-duel prefs --data-dir "$out/data" list
