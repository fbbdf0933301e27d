#!/usr/bin/env bash
# Whole-program figures of the saver on its embedded scene: time to the first presented
# frame and to the loaded scene (second frame), CPU time per frame and peak memory, full
# screen on one virtual 1920x1080 display under the offscreen video driver.
# Usage: bench/saver_run.sh [build dir] [frames]
set -euo pipefail
build=${1:-build}
frames=${2:-300}
exe=$build/host/emberleaf
[ -x "$exe" ] || { echo "no $exe; build first" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SCENEWEAVER_AUDIO_SINK=fakesink
export SCENEWEAVER_DISPLAYS=1920x1080+0+0 XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Start-up: capture the first two frames and read their write times.
mkdir -p "$tmp/cap"
start=$(date +%s.%N)
SCENEWEAVER_CAPTURE=$tmp/cap SCENEWEAVER_FRAMES=3 "$exe" /s >/dev/null 2>&1 || true
first=$(stat -c %.9Y "$tmp/cap/unit0-00000.png" 2>/dev/null || echo "$start")
loaded=$(stat -c %.9Y "$tmp/cap/unit0-00001.png" 2>/dev/null || echo "$start")

# Steady state: CPU time and peak memory of a run without capture.
/usr/bin/time -f "%U %S %M %e" -o "$tmp/time" env SCENEWEAVER_FRAMES="$frames" \
  SCENEWEAVER_CLOCK_STEP=0.033 "$exe" /s >/dev/null 2>&1 || true
read -r user sys maxrss wall <"$tmp/time"
awk -v s="$start" -v f="$first" -v l="$loaded" -v u="$user" -v y="$sys" -v m="$maxrss" \
    -v w="$wall" -v n="$frames" 'BEGIN {
  printf "first frame presented: %.0f ms after start\n", (f - s) * 1000
  printf "scene loaded (second frame presented): %.0f ms after start\n", (l - s) * 1000
  printf "CPU per frame (%d frames, 1920x1080): %.1f ms (user+sys), wall %.1f ms\n", n, (u + y) * 1000 / n, w * 1000 / n
  printf "peak memory: %.0f MiB\n", m / 1024
}'
