#!/usr/bin/env bash
# CPU time per frame of every slide of the embedded scene, full screen on one virtual
# 1920x1080 display under the offscreen video driver, for one or two builds side by side.
# The clock advances 0.25 s a frame, so a slide of 18 s lasts 72 frames: slide k is the
# difference between a run of 72 (k + 1) + 12 frames and one of 72 k + 12 (the window is
# shifted by 12 frames so that start-up lies in the first run of every pair). Runs of the
# two builds alternate, so that a busy machine weighs on both alike; every figure is the
# median of the repeats. CPU is user + system of all threads (llvmpipe's included).
# Usage: bench/slide_cpu.sh <build dir> [other build dir] [repeats]
set -euo pipefail
a=${1:?usage: slide_cpu.sh <build dir> [other build dir] [repeats]}
b=${2:-}
repeats=${3:-1}
slides=8
per=72
shift_frames=12
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SCENEWEAVER_AUDIO_SINK="fakesink sync=true"
export SCENEWEAVER_DISPLAYS=1920x1080+0+0 SCENEWEAVER_CLOCK_STEP=0.25
export XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

builds=("$a")
[ -n "$b" ] && builds+=("$b")
for dir in "${builds[@]}"; do
  [ -x "$dir/host/emberleaf" ] || { echo "no $dir/host/emberleaf; build first" >&2; exit 1; }
done

# cpu <build> <frames>: user + system seconds of one run.
cpu() {
  /usr/bin/time -f "%U %S" -o "$tmp/time" env SCENEWEAVER_FRAMES="$2" "$1/host/emberleaf" /s \
    >/dev/null 2>&1 || true
  awk '{ printf "%.3f\n", $1 + $2 }' "$tmp/time"
}

for ((r = 0; r < repeats; ++r)); do
  for ((k = 0; k <= slides; ++k)); do
    n=$((k * per + shift_frames))
    for i in "${!builds[@]}"; do
      echo "$i $k $(cpu "${builds[$i]}" "$n")" >>"$tmp/runs"
    done
  done
done

# Median of the repeats per build and run length, then differences of neighbouring runs.
sort -k1,1n -k2,2n -k3,3g "$tmp/runs" | awk -v per="$per" -v nb="${#builds[@]}" \
  -v an="$a" -v bn="$b" -v slides="$slides" '
  { v[$1, $2, c[$1, $2]++] = $3 }
  function median(i, k,   m) { m = c[i, k]; return m % 2 ? v[i, k, (m - 1) / 2] : (v[i, k, m / 2 - 1] + v[i, k, m / 2]) / 2 }
  END {
    if (nb == 2) printf "slide   %12s %12s   ratio (ms CPU per frame)\n", an, bn
    else printf "slide   %12s (ms CPU per frame)\n", an
    for (k = 1; k <= slides; ++k) {
      for (i = 0; i < nb; ++i) { d[i] = (median(i, k) - median(i, k - 1)) * 1000 / per; t[i] += d[i] }
      if (nb == 2) printf "%5d   %12.1f %12.1f   %.2f\n", k, d[0], d[1], d[0] ? d[1] / d[0] : 0
      else printf "%5d   %12.1f\n", k, d[0]
    }
    if (nb == 2) printf "mean    %12.1f %12.1f   %.2f\n", t[0] / slides, t[1] / slides, t[1] / t[0]
    else printf "mean    %12.1f\n", t[0] / slides
  }'
