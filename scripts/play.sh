#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game: the window when a display is
# present, otherwise a short headless demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release -j "${FD_JOBS:-$(nproc)}" >/dev/null
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && ./build/fashion-duel play --help >/dev/null 2>&1; then
  exec ./build/fashion-duel play "$@"
fi
exec ./build/fashion-duel sim --levels 3 --bot best "$@"
