#!/usr/bin/env bash
# Every whole-program figure of the saver in one command. First, side by side on one Xvfb
# screen of 1920x1080: CPU time per presented frame of the saver (full screen, playing
# bench/plain_scene.txt: the four landscapes with their cameras and fades, no lights or
# objects) and of Debian's glslideshow showing the same four pictures, at the same frame
# rate, each for the same wall time; their peak memory; and the CPU per frame of the
# saver's embedded scene over all eight slides (clock step 0.25 s) beside the same
# glslideshow figure. Then bench/saver_run.sh: start-up times, CPU per frame of the
# embedded scene per slide, peak memory on one and two displays, and the soak.
#
# Frames are counted, not assumed:
#  - the saver: runs of a fixed number of frames (SCENEWEAVER_FRAMES); the difference of
#    a short and a long run gives its steady rate and CPU per frame without start-up;
#  - glslideshow: its eglSwapBuffers calls, counted by bench/swap_counter.c (preloaded);
#    the difference of a short and a long run again leaves start-up out.
# glslideshow's -delay (microseconds slept after each frame) is set so that its rate
# matches the saver's measured one; both rates are printed.
# Music plays into a clock-synchronised fakesink: decoded at the speed it would be heard.
# With a reference build directory (for instance a build of main) the saver's figures are
# measured for it too, beside the same glslideshow runs, and ratios printed.
# Installs xscreensaver-gl when missing (as root).
# Usage: bench/compare_glslideshow.sh [build dir] [seconds] [reference build dir]
set -euo pipefail
build=${1:-build}
secs=${2:-30}
reference=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
exe=$build/host/emberleaf
gl=/usr/libexec/xscreensaver/glslideshow
[ -x "$exe" ] || { echo "no $exe; build first" >&2; exit 1; }
[ -z "$reference" ] || [ -x "$reference/host/emberleaf" ] || {
  echo "no $reference/host/emberleaf; build first" >&2
  exit 1
}
if [ ! -x "$gl" ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    xscreensaver-gl xscreensaver-data >/dev/null
fi
tmp=$(mktemp -d)
xvfb=
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
cc -O2 -shared -fPIC -o "$tmp/swap_counter.so" "$here/swap_counter.c" -ldl
Xvfb :97 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=:97 HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$tmp/pictures" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cp "$build"/assets/pictures/landscape_*.png "$tmp/pictures/"
# The saver plays the plain scene in place of its embedded one.
mkdir -p "$tmp/res/DDS"
"$build"/tools/scenecomposer/scenecomposer "$here/plain_scene.txt" "$tmp/res/DDS/107" "$build/assets" >/dev/null
plain=SCENEWEAVER_RESOURCES=$tmp/res
printf 'imageDirectory:\t%s\ngrabDesktopImages:\tFalse\nchooseRandomImages:\tTrue\n' \
  "$tmp/pictures" >"$tmp/.xscreensaver"

# run <name> <timeout s> command... : leaves "cpu_s wall_s peak_kib" in $tmp/<name>
run() {
  local name=$1 limit=$2; shift 2
  /usr/bin/time -q -f "%U %S %e %M" -o "$tmp/t" timeout -s TERM "$limit" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.3f %.3f %d\n", $1 + $2, $3, $4 }' "$tmp/t" >"$tmp/$name"
}
field() { awk -v k="$2" '{ print $k }' "$tmp/$1"; }

saver() {  # <name> <frames> [env...]
  local name=$1 n=$2
  shift 2
  run "$name" 900 env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    SCENEWEAVER_AUDIO_SINK="fakesink sync=true" SCENEWEAVER_FRAMES="$n" "$@" "$exe" /s
}
slideshow() {  # <name> <seconds> <delay us>
  rm -f "$tmp/swaps"
  run "$1" "$2" env LD_PRELOAD="$tmp/swap_counter.so" SWAP_COUNT_FILE="$tmp/swaps" \
    "$gl" -root -duration 16 -pan 16 -fade 2 -zoom 75 -delay "$3"
  local n=0
  [ -s "$tmp/swaps" ] && n=$(tr -d ' \n' <"$tmp/swaps")
  echo "$n" >"$tmp/$1.frames"
}

# The saver: start-up plus 20 frames, then a probe of 200 more frames for its rate, then
# a run lasting about $secs seconds beyond the start-up.
saver s0 20 "$plain"
saver s1 220 "$plain"
rate=$(awk -v a="$(field s0 2)" -v b="$(field s1 2)" 'BEGIN { print (b > a) ? 200 / (b - a) : 20 }')
long=$(awk -v r="$rate" -v s="$secs" 'BEGIN { printf "%d", r * s }')
# plain_run <prefix>: the short and long runs of the plain scene with the current $exe;
# prints "rate cpu_ms".
plain_run() {
  saver "$1"0 20 "$plain"
  saver "$1"2 $((20 + long)) "$plain"
  awk -v c0="$(field "$1"0 1)" -v w0="$(field "$1"0 2)" -v c2="$(field "$1"2 1)" \
    -v w2="$(field "$1"2 2)" -v n="$long" 'BEGIN { printf "%.2f %.2f", n / (w2 - w0), (c2 - c0) * 1000 / n }'
}
# scene_run <prefix>: the embedded scene over all eight slides (2 and 2 + 576 frames at
# a clock step of 0.25 s); prints "rate cpu_ms".
scene_run() {
  saver "$1"0 2 SCENEWEAVER_CLOCK_STEP=0.25
  saver "$1"2 578 SCENEWEAVER_CLOCK_STEP=0.25
  awk -v c0="$(field "$1"0 1)" -v w0="$(field "$1"0 2)" -v c2="$(field "$1"2 1)" \
    -v w2="$(field "$1"2 2)" 'BEGIN { printf "%.2f %.2f", 576 / (w2 - w0), (c2 - c0) * 1000 / 576 }'
}
saver s2 $((20 + long)) "$plain"
read -r srate scpu <<<"$(awk -v c0="$(field s0 1)" -v w0="$(field s0 2)" -v c2="$(field s2 1)" \
  -v w2="$(field s2 2)" -v n="$long" 'BEGIN { printf "%.2f %.2f", n / (w2 - w0), (c2 - c0) * 1000 / n }')"

# glslideshow: two runs with the delay of the saver's whole frame period give its own
# drawing time per frame (their difference leaves start-up out); the delay that leaves the
# saver's rate follows.
d0=$(awk -v r="$srate" 'BEGIN { printf "%d", 1e6 / r }')
slideshow p0 8 "$d0"
slideshow p1 16 "$d0"
delay=$(awk -v r="$srate" -v d0="$d0" -v n0="$(cat "$tmp/p0.frames")" -v n1="$(cat "$tmp/p1.frames")" \
  -v w0="$(field p0 2)" -v w1="$(field p1 2)" 'BEGIN {
    own = (n1 > n0) ? (w1 - w0) * 1e6 / (n1 - n0) - d0 : 0; if (own < 0) own = 0
    d = 1e6 / r - own; if (d < 0) d = 0; printf "%d", d }')
# measure_slideshow: g1 and g2 at $delay; sets grate and gcpu.
measure_slideshow() {
  slideshow g1 8 "$delay"
  slideshow g2 $((secs + 8)) "$delay"
  n1=$(cat "$tmp/g1.frames") n2=$(cat "$tmp/g2.frames")
  if [ "$n2" -le "$n1" ]; then
    echo "glslideshow presented no counted frames (eglSwapBuffers not reached)" >&2
    exit 1
  fi
  read -r grate gcpu <<<"$(awk -v c1="$(field g1 1)" -v w1="$(field g1 2)" -v c2="$(field g2 1)" \
    -v w2="$(field g2 2)" -v n="$((n2 - n1))" 'BEGIN { printf "%.2f %.2f", n / (w2 - w1), (c2 - c1) * 1000 / n }')"
}
measure_slideshow
# Its drawing time varies with the pictures it loads: one correction when the rates
# differ by more than 5 %.
if awk -v a="$grate" -v b="$srate" 'BEGIN { exit !(a / b > 1.05 || a / b < 0.95) }'; then
  delay=$(awk -v d="$delay" -v g="$grate" -v r="$srate" \
    'BEGIN { d += 1e6 / r - 1e6 / g; if (d < 0) d = 0; printf "%d", d }')
  measure_slideshow
fi

read -r drate dcpu <<<"$(scene_run d)"
if [ -n "$reference" ]; then
  exe=$reference/host/emberleaf
  read -r rrate rcpu <<<"$(plain_run r)"
  read -r rdrate rdcpu <<<"$(scene_run e)"
  exe=$build/host/emberleaf
fi

echo "four plain slides, 1920x1080 under Xvfb:"
printf '  emberleaf    %6.2f frames/s, CPU %6.2f ms per frame (%d frames, %.1f s), peak %d MiB\n' \
  "$srate" "$scpu" "$long" "$(field s2 2)" "$(( $(field s2 3) / 1024 ))"
[ -z "$reference" ] || printf '  reference    %6.2f frames/s, CPU %6.2f ms per frame, peak %d MiB (%s)\n' \
  "$rrate" "$rcpu" "$(( $(field r2 3) / 1024 ))" "$reference"
printf '  glslideshow  %6.2f frames/s, CPU %6.2f ms per frame (%d frames, %.1f s, -delay %d), peak %d MiB\n' \
  "$grate" "$gcpu" "$((n2 - n1))" "$(field g2 2)" "$delay" "$(( $(field g2 3) / 1024 ))"
awk -v a="$scpu" -v b="$gcpu" -v m="$(field s2 3)" -v g="$(field g2 3)" 'BEGIN {
  if (b > 0) printf "  ratio emberleaf / glslideshow: CPU per frame %.2f, peak memory %.2f\n", a / b, m / g }'
[ -z "$reference" ] || awk -v a="$rcpu" -v b="$gcpu" -v m="$(field r2 3)" -v g="$(field g2 3)" 'BEGIN {
  if (b > 0) printf "  ratio reference / glslideshow: CPU per frame %.2f, peak memory %.2f\n", a / b, m / g }'
echo "embedded scene, all eight slides, clock step 0.25 s, 1920x1080 under Xvfb:"
printf '  emberleaf    %6.2f frames/s, CPU %6.2f ms per frame, peak %d MiB\n' "$drate" "$dcpu" "$(( $(field d2 3) / 1024 ))"
[ -z "$reference" ] || printf '  reference    %6.2f frames/s, CPU %6.2f ms per frame, peak %d MiB\n' "$rdrate" "$rdcpu" "$(( $(field e2 3) / 1024 ))"
awk -v a="$dcpu" -v b="$gcpu" 'BEGIN { if (b > 0) printf "  ratio emberleaf / glslideshow (plain slides above) CPU per frame: %.2f\n", a / b }'
[ -z "$reference" ] || awk -v a="$rdcpu" -v b="$gcpu" 'BEGIN { if (b > 0) printf "  ratio reference / glslideshow CPU per frame: %.2f\n", a / b }'

# Xvfb is no longer needed: the rest runs under the offscreen driver.
kill "$xvfb" 2>/dev/null || true
xvfb=
echo
bash "$here/saver_run.sh" "$build" $reference
