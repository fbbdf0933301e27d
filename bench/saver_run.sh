#!/usr/bin/env bash
# Whole-program figures of the saver on its embedded scene (eight slides of 18 s), full
# screen on virtual 1920x1080 displays under the offscreen video driver:
#  - time to the first presented frame (the splash) and to the loaded scene (second
#    frame, its picture written out), the median of three starts;
#  - CPU time per frame (all threads: the llvmpipe rasteriser threads, music) over all
#    eight slides at a clock step of 0.25 s, and per slide: runs of 2 + 72 k frames
#    (k = 0..8) are differenced, so start-up is left out and window k (frames
#    72 k + 2 .. 72 k + 73) lies mostly in slide k;
#  - peak memory over one pass through the scene on one display and on two
#    (SCENEWEAVER_DISPLAYS=1920x1080+0+0,1920x1080+1920+0);
#  - the same two monitors as windows of one X screen (Xvfb, 3840x1080, the x11 video
#    driver): CPU time per frame of both units over the eight slides (differenced runs as
#    above) and the peak memory of the pass;
#  - a soak: 3000 frames (about five passes) at the same clock step, the resident size
#    sampled while it runs, and its growth after the first pass.
# With a second build directory (for instance a build of main) every figure is measured
# for both, run after run, and their ratio printed.
# Music plays into a clock-synchronised fakesink: decoded at the speed it would be heard.
# Usage: bench/saver_run.sh [build dir] [reference build dir] [soak frames]
set -euo pipefail
# shellcheck source=bench/saver_bench.sh
. "$(dirname "$0")/saver_bench.sh"
soakFrames=${3:-3000}
two=1920x1080+0+0,1920x1080+1920+0
step=0.25
slides=8
window=72  # 18 s at 0.25 s a frame

# run <exe> <frames> <displays> [NAME=value...]: "cpu_s wall_s peak_kib" of one run
# without capture, in the environment given.
run() {
  /usr/bin/time -f "%U %S %e %M" -o "$tmp/time" env SCENEWEAVER_DISPLAYS="$3" "${@:4}" \
    SCENEWEAVER_FRAMES="$2" SCENEWEAVER_CLOCK_STEP=$step "$1" /s >/dev/null 2>&1 || true
  awk '{ printf "%.3f %.3f %d\n", $1 + $2, $3, $4 }' "$tmp/time"
}

# An X server whose one screen holds the two monitors side by side.
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -screen 0 3840x1080x24 -nolisten tcp 3>"$tmp/xdisplay" >/dev/null 2>&1 &
xvfb=$!
for ((w = 0; w < 100; w++)); do [ -s "$tmp/xdisplay" ] && break; sleep 0.1; done
onx=(SDL_VIDEODRIVER=x11 "DISPLAY=:$(head -n1 "$tmp/xdisplay")")

# soak <exe> <frames>: samples "seconds rss_kib" every half second into $tmp/soak; prints
# "wall_s peak_kib" of the run.
soak() {
  local exe=$1 n=$2 pid t0
  : >"$tmp/soak"
  t0=$(date +%s.%N)
  /usr/bin/time -f "%e %M" -o "$tmp/soaktime" env SCENEWEAVER_DISPLAYS=$one SCENEWEAVER_FRAMES="$n" \
    SCENEWEAVER_CLOCK_STEP=$step "$exe" /s >/dev/null 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    local child rss
    child=$(pgrep -n -P "$pid" 2>/dev/null || true)  # the saver (env runs it in its place)
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/${child:-0}/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') $rss" >>"$tmp/soak"
    sleep 0.5
  done
  wait "$pid" || true
  awk '{ printf "%.1f %d", $1, $2 }' "$tmp/soaktime"
}

# The builds take turns run by run, so that a change in the machine's load falls on both.
declare -A fig
starts=3
for ((r = 0; r < starts; r++)); do
  for i in "${!builds[@]}"; do
    read -r "fig[$i,first$r]" "fig[$i,loaded$r]" <<<"$(start "${builds[$i]}/host/emberleaf")"
  done
done
for i in "${!builds[@]}"; do
  firsts=() loadeds=()
  for ((r = 0; r < starts; r++)); do firsts+=("${fig[$i,first$r]}"); loadeds+=("${fig[$i,loaded$r]}"); done
  fig[$i,first]=$(median "${firsts[@]}")
  fig[$i,loaded]=$(median "${loadeds[@]}")
done
# Differenced runs over the slides; the last one also gives the peak of one display.
for ((k = 0; k <= slides; k++)); do
  for i in "${!builds[@]}"; do
    read -r "fig[$i,cpu$k]" "fig[$i,wall$k]" "fig[$i,peak$k]" \
      <<<"$(run "${builds[$i]}/host/emberleaf" $((2 + window * k)) $one)"
  done
done
for i in "${!builds[@]}"; do
  read -r _ _ "fig[$i,peak2]" <<<"$(run "${builds[$i]}/host/emberleaf" $((2 + window * slides)) $two)"
done
for k in 0 $slides; do
  for i in "${!builds[@]}"; do
    read -r "fig[$i,xcpu$k]" _ "fig[$i,xpeak$k]" \
      <<<"$(run "${builds[$i]}/host/emberleaf" $((2 + window * k)) $two "${onx[@]}")"
  done
done
for i in "${!builds[@]}"; do
  read -r "fig[$i,soakwall]" "fig[$i,soakpeak]" <<<"$(soak "${builds[$i]}/host/emberleaf" "$soakFrames")"
  cp "$tmp/soak" "$tmp/soak$i"
done

# A row: label, unit, printf format, then one value per build.
row() {
  local label=$1 unit=$2 fmt=$3; shift 3
  printf '%-58s' "$label"
  local v
  for v in "$@"; do printf " $fmt %-4s" "$v" "$unit"; done
  if [ $# -eq 2 ]; then
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "  ratio %.2f", a / b }'
  fi
  echo
}
values() {  # key: the figure of every build
  local i
  for i in "${!builds[@]}"; do echo -n "${fig[$i,$1]} "; done
}
perframe() {  # i, from k, to k[, figure]: CPU ms per frame between the two runs
  local f=${4:-cpu}
  awk -v a="${fig[$1,$f$2]}" -v b="${fig[$1,$f$3]}" -v n="$(( window * ($3 - $2) ))" \
    'BEGIN { printf "%.1f", (b - a) * 1000 / n }'
}

echo "builds: ${builds[*]} (1920x1080, clock step $step s)"
# shellcheck disable=SC2046
row "first frame presented (splash), after start" ms %8s $(values first)
# shellcheck disable=SC2046
row "scene loaded (second frame presented), after start" ms %8s $(values loaded)
cols=()
for i in "${!builds[@]}"; do cols+=("$(perframe "$i" 0 $slides)"); done
row "CPU per frame, default scene, all $slides slides" ms %8s "${cols[@]}"
for ((k = 0; k < slides; k++)); do
  cols=()
  for i in "${!builds[@]}"; do cols+=("$(perframe "$i" $k $((k + 1)))"); done
  row "  slide $((k + 1)) (frames $((window * k + 2))..$((window * k + window + 1)))" ms %8s "${cols[@]}"
done
cols=()
for i in "${!builds[@]}"; do cols+=("$(( ${fig[$i,peak$slides]} / 1024 ))"); done
row "peak memory, default scene, one 1920x1080 display" MiB %8s "${cols[@]}"
cols=()
for i in "${!builds[@]}"; do cols+=("$(( ${fig[$i,peak2]} / 1024 ))"); done
row "peak memory, default scene, two 1920x1080 displays" MiB %8s "${cols[@]}"
cols=()
for i in "${!builds[@]}"; do cols+=("$(perframe "$i" 0 $slides xcpu)"); done
row "CPU per frame (both units), two monitors of one X screen" ms %8s "${cols[@]}"
cols=()
for i in "${!builds[@]}"; do cols+=("$(( ${fig[$i,xpeak$slides]} / 1024 ))"); done
row "peak memory, two monitors of one X screen" MiB %8s "${cols[@]}"

# Soak: growth after the first pass is the soak's peak beside the peak of the run of one
# pass (the same frames up to there), which does not depend on how fast either ran.
for i in "${!builds[@]}"; do
  pass=${fig[$i,peak$slides]}
  echo "soak of ${builds[$i]}: $soakFrames frames in ${fig[$i,soakwall]} s; resident MiB over time:"
  awk -v n=12 '{ t[NR] = $1; r[NR] = $2 } END {
    if (NR == 0) exit
    for (j = 1; j <= n; j++) { k = int(j * NR / n); if (k < 1) k = 1
      printf "  %6.1f s %6d", t[k], r[k] / 1024; if (j % 6 == 0) printf "\n" } }' "$tmp/soak$i"
  growth=$(awk -v a="$pass" -v b="${fig[$i,soakpeak]}" 'BEGIN { if (a > 0) printf "%+.1f", (b - a) * 100 / a; else print "n/a" }')
  echo "  peak after one pass $((pass / 1024)) MiB, after $soakFrames frames $((${fig[$i,soakpeak]} / 1024)) MiB: growth after the first pass $growth %"
done
