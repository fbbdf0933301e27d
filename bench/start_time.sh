#!/usr/bin/env bash
# Time to the first presented frame (the splash) and to the loaded scene (second frame),
# full screen on one virtual 1920x1080 display: the median of N starts (default 7), builds
# taking turns start by start so that a change in the machine's load falls on all.
# Usage: bench/start_time.sh [build dir] [reference build dir] [starts]
set -euo pipefail
builds=("${1:-build}")
[ -n "${2:-}" ] && builds+=("$2")
starts=${3:-7}
for b in "${builds[@]}"; do
  [ -x "$b/host/emberleaf" ] || { echo "no $b/host/emberleaf; build first" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SCENEWEAVER_AUDIO_SINK="fakesink sync=true"
export XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

start() {  # exe: "first_ms loaded_ms"
  local exe=$1 t0 first loaded
  rm -rf "$tmp/cap" && mkdir -p "$tmp/cap"
  t0=$(date +%s.%N)
  SCENEWEAVER_DISPLAYS=1920x1080+0+0 SCENEWEAVER_CAPTURE=$tmp/cap SCENEWEAVER_FRAMES=3 "$exe" /s \
    >/dev/null 2>&1 || true
  first=$(stat -c %.9Y "$tmp/cap/unit0-00000.png" 2>/dev/null || echo "$t0")
  loaded=$(stat -c %.9Y "$tmp/cap/unit0-00001.png" 2>/dev/null || echo "$t0")
  awk -v s="$t0" -v f="$first" -v l="$loaded" 'BEGIN { printf "%.0f %.0f", (f - s) * 1000, (l - s) * 1000 }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A firsts loadeds
for ((r = 0; r < starts; r++)); do
  for i in "${!builds[@]}"; do
    read -r f l <<<"$(start "${builds[$i]}/host/emberleaf")"
    firsts[$i]+="$f " loadeds[$i]+="$l "
  done
done
for i in "${!builds[@]}"; do
  # shellcheck disable=SC2086
  printf '%-24s first %4s ms  loaded %4s ms   (loaded: %s)\n' "${builds[$i]}" \
    "$(median ${firsts[$i]})" "$(median ${loadeds[$i]})" "${loadeds[$i]% }"
done
