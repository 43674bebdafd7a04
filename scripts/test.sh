#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite, then the
# engine, SDK and game tests under AddressSanitizer+UBSan, then the threaded tests under
# ThreadSanitizer, and last a short fuzz run of every libFuzzer target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${FD_JOBS:-$(nproc)}"

bash scripts/build.sh release -j "$jobs"
ctest --preset release -j "$jobs"

bash scripts/build.sh asan -j "$jobs"
ctest --preset asan -j "$jobs"

bash scripts/build.sh tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

# Each fuzz target for a short time box with a fixed seed, from the committed seeds only.
fuzz_work="$(mktemp -d)"
trap 'rm -rf "$fuzz_work"' EXIT
FD_JOBS="$jobs" FD_FUZZ_SEED=1 FD_FUZZ_WORK="$fuzz_work" bash scripts/fuzz.sh 20
