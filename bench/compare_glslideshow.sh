#!/usr/bin/env bash
# Side by side on one Xvfb screen of 1920x1080: CPU use of the saver (full screen, its
# embedded scene) and of Debian's glslideshow showing the same four landscapes, each for
# the same wall time. Installs xscreensaver-gl when missing (as root).
# Usage: bench/compare_glslideshow.sh [build dir] [seconds]
set -euo pipefail
build=${1:-build}
secs=${2:-30}
gl=/usr/libexec/xscreensaver/glslideshow
if [ ! -x "$gl" ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    xscreensaver-gl xscreensaver-data >/dev/null
fi
tmp=$(mktemp -d)
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
Xvfb :97 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=:97 HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$tmp/pictures" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cp "$build"/assets/pictures/landscape_*.png "$tmp/pictures/"
printf 'imageDirectory:\t%s\ngrabDesktopImages:\tFalse\nchooseRandomImages:\tTrue\n' \
  "$tmp/pictures" >"$tmp/.xscreensaver"

measure() {  # name, command...
  local name=$1; shift
  /usr/bin/time -q -f "%U %S %e %M" -o "$tmp/t" timeout -s TERM "$secs" "$@" >/dev/null 2>&1 || true
  read -r u s e m <"$tmp/t"
  awk -v n="$name" -v u="$u" -v s="$s" -v e="$e" -v m="$m" \
    'BEGIN { printf "%-12s CPU %.2f s in %.1f s wall = %.0f%% of one core, peak %.0f MiB\n", n, u + s, e, (u + s) * 100 / e, m / 1024 }'
  awk -v u="$u" -v s="$s" -v e="$e" 'BEGIN { print (u + s) / e }' >"$tmp/$name.cpu"
}
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SCENEWEAVER_AUDIO_SINK=fakesink \
  measure emberleaf "$build/host/emberleaf" /s
# GLSLIDESHOW_DELAY (microseconds between frames) sets its frame rate near the saver's.
measure glslideshow "$gl" -root -duration 16 -pan 16 -fade 2 -zoom 75 \
  ${GLSLIDESHOW_DELAY:+-delay "$GLSLIDESHOW_DELAY"}
awk -v a="$(cat "$tmp/emberleaf.cpu")" -v b="$(cat "$tmp/glslideshow.cpu")" \
  'BEGIN { if (b > 0) printf "ratio emberleaf / glslideshow CPU: %.2f\n", a / b }'
