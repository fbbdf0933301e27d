#!/usr/bin/env bash
# Whole-program figures of the saver on its embedded scene, full screen on one virtual
# 1920x1080 display under the offscreen video driver:
#  - time to the first presented frame and to the loaded scene (second frame);
#  - steady CPU time per frame (all threads: the llvmpipe rasteriser threads, music),
#    from the difference of a run of 20 frames and one of 20 + [frames], so start-up is
#    left out; once with llvmpipe's default threads and once with LP_NUM_THREADS=1;
#  - peak memory.
# Music plays into a clock-synchronised fakesink: decoded at the speed it would be heard.
# SCENEWEAVER_CLOCK_STEP=0.06 makes every run show the same frames, and the 300 frames
# of the default one whole slide of 18 s (fade in, 14 s shown, fade out).
# Usage: bench/saver_run.sh [build dir] [frames]
set -euo pipefail
build=${1:-build}
frames=${2:-300}
exe=$build/host/emberleaf
[ -x "$exe" ] || { echo "no $exe; build first" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SCENEWEAVER_AUDIO_SINK="fakesink sync=true"
export SCENEWEAVER_DISPLAYS=1920x1080+0+0 XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Start-up: capture the first two frames and read their write times.
mkdir -p "$tmp/cap"
start=$(date +%s.%N)
SCENEWEAVER_CAPTURE=$tmp/cap SCENEWEAVER_FRAMES=3 "$exe" /s >/dev/null 2>&1 || true
first=$(stat -c %.9Y "$tmp/cap/unit0-00000.png" 2>/dev/null || echo "$start")
loaded=$(stat -c %.9Y "$tmp/cap/unit0-00001.png" 2>/dev/null || echo "$start")
awk -v s="$start" -v f="$first" -v l="$loaded" 'BEGIN {
  printf "first frame presented: %.0f ms after start\n", (f - s) * 1000
  printf "scene loaded (second frame presented): %.0f ms after start\n", (l - s) * 1000
}'

# run <frames> [env...]: "cpu_s wall_s peak_kib" of one run without capture.
run() {
  local n=$1; shift
  /usr/bin/time -f "%U %S %e %M" -o "$tmp/time" env "$@" SCENEWEAVER_FRAMES="$n" \
    SCENEWEAVER_CLOCK_STEP=0.06 "$exe" /s >/dev/null 2>&1 || true
  awk '{ printf "%.3f %.3f %d\n", $1 + $2, $3, $4 }' "$tmp/time"
}
steady() {  # label, env...
  local label=$1; shift
  read -r c0 w0 _ <<<"$(run 20 "$@")"
  read -r c1 w1 m1 <<<"$(run $((20 + frames)) "$@")"
  awk -v l="$label" -v c0="$c0" -v w0="$w0" -v c1="$c1" -v w1="$w1" -v m="$m1" -v n="$frames" 'BEGIN {
    printf "CPU per frame, %s (%d frames, 1920x1080): %.1f ms (user+sys), wall %.1f ms; peak memory %.0f MiB\n",
      l, n, (c1 - c0) * 1000 / n, (w1 - w0) * 1000 / n, m / 1024
  }'
}
steady "llvmpipe default threads"
steady "LP_NUM_THREADS=1" LP_NUM_THREADS=1
