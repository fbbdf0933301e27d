# Sourced by the saver's whole-program benchmarks with their arguments: the builds to
# measure ($1, and a reference build $2), a scratch folder, the headless environment (the
# offscreen video driver; music decoded at the speed it would be heard), and one timed
# start on a virtual 1920x1080 display.
builds=("${1:-build}")
[ -n "${2:-}" ] && builds+=("$2")
for b in "${builds[@]}"; do
  [ -x "$b/host/emberleaf" ] || { echo "no $b/host/emberleaf; build first" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SCENEWEAVER_AUDIO_SINK="fakesink sync=true"
export XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
one=1920x1080+0+0

# start <exe>: "first_ms loaded_ms" of one start: the times at which the first frame (the
# splash) and the second (the loaded scene) were presented, as the device reports them with
# its statistics on (no captures: writing them would delay the frames).
start() {
  local exe=$1 t0 first loaded
  t0=$(date +%s.%N)
  SCENEWEAVER_DISPLAYS=$one SCENEWEAVER_STATS=1 SCENEWEAVER_FRAMES=3 "$exe" /s \
    >/dev/null 2>"$tmp/stats" || true
  first=$(awk '/unit 0: frame 0 presented at/ { print $NF }' "$tmp/stats")
  loaded=$(awk '/unit 0: frame 1 presented at/ { print $NF }' "$tmp/stats")
  awk -v s="$t0" -v f="${first:-$t0}" -v l="${loaded:-$t0}" \
    'BEGIN { printf "%.0f %.0f", (f - s) * 1000, (l - s) * 1000 }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
