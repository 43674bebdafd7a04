#!/usr/bin/env bash
# Configures and builds one preset (default: release, which leaves build/fashion-duel).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
shift || true
bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" "$@"
if [ "$preset" = release ] && [ ! -e compile_commands.json ]; then
  ln -sf build/compile_commands.json compile_commands.json
fi
