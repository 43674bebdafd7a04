#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite, then the
# engine, SDK and game tests under AddressSanitizer+UBSan, then the threaded tests under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${FD_JOBS:-$(nproc)}"

bash scripts/build.sh release -j "$jobs"
ctest --preset release -j "$jobs"

bash scripts/build.sh asan -j "$jobs"
ctest --preset asan -j "$jobs"

bash scripts/build.sh tsan -j "$jobs"
ctest --preset tsan -j "$jobs"
