#!/usr/bin/env bash
# Builds the saver and runs it in test mode on its embedded scene: a window on a desktop;
# with no display, a headless run that writes its frames as PNG files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target emberleaf
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/host/emberleaf /t
fi
out=${SCENEWEAVER_CAPTURE:-$PWD/build/frames}
mkdir -p "$out"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
  SCENEWEAVER_CAPTURE="$out" SCENEWEAVER_FRAMES=${SCENEWEAVER_FRAMES:-300} \
  SCENEWEAVER_CLOCK_STEP=${SCENEWEAVER_CLOCK_STEP:-0.04} ./build/host/emberleaf /t
echo "frames written to $out"
