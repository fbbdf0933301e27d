#!/usr/bin/env bash
# Time to the first presented frame (the splash) and to the loaded scene (second frame),
# full screen on one virtual 1920x1080 display: the median of N starts (default 7), builds
# taking turns start by start so that a change in the machine's load falls on all.
# Usage: bench/start_time.sh [build dir] [reference build dir] [starts]
set -euo pipefail
# shellcheck source=bench/saver_bench.sh
. "$(dirname "$0")/saver_bench.sh"
starts=${3:-7}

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
