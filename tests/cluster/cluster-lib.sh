# Shared by the cluster tests: a work folder, free ports, daemons that are all ended on exit,
# and the recipes as the README shows them. Sourced by bash.
set -euo pipefail

cluster_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Everything the test starts is remembered here and ended on exit, whatever happens.
cluster_pids=()
cluster_cleanups=()
cluster_end() {
  local status=$?
  local c pid
  for c in "${cluster_cleanups[@]}"; do eval "$c" || true; done
  for pid in "${cluster_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${cluster_pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ "$status" -ne 0 ] && [ -n "${cluster_work:-}" ]; then
    for log in "$cluster_work"/*.log; do
      [ -f "$log" ] || continue
      echo "---- $(basename "$log") (last lines)" >&2
      tail -n 20 "$log" >&2
    done
  fi
  kill -KILL "$cluster_watchdog" 2>/dev/null || true
  wait "$cluster_watchdog" 2>/dev/null || true
  [ -n "${cluster_work:-}" ] && rm -rf "$cluster_work"
  exit "$status"
}
trap cluster_end EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cluster_work=$(mktemp -d "${TMPDIR:-/tmp}/tactilo-cluster.XXXXXX")
chmod 755 "$cluster_work"
# How long a recipe may take.
cluster_recipe_seconds=${CLUSTER_RECIPE_SECONDS:-300}

# Should this script be killed outright (no EXIT trap), a watchdog ends the daemons it started.
: >"$cluster_work/daemons"
(
  trap '' INT TERM
  while kill -0 $$ 2>/dev/null; do sleep 1; done
  while read -r pid; do kill -KILL "$pid" 2>/dev/null; done <"$cluster_work/daemons"
  rm -rf "$cluster_work"
) >/dev/null 2>&1 </dev/null &
cluster_watchdog=$!

# Starts a daemon in the foreground of a background job and remembers it.
cluster_start() {
  local log=$1
  shift
  "$@" >>"$cluster_work/$log" 2>&1 &
  cluster_pids+=("$!")
  echo "$!" >>"$cluster_work/daemons"
}

# A port on the loopback address that nothing answers on now.
cluster_free_port() {
  local port
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  cluster_fail "no free port found"
}

# Waits until the command succeeds, for at most $1 seconds.
cluster_wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# The indented block under the line "<!-- recipe: NAME -->" in README.md, unindented.
cluster_recipe() {
  local name=$1 readme=$2
  awk -v marker="<!-- recipe: $name -->" '
    $0 == marker { inside = 1; started = 0; next }
    inside && /^    / { started = 1; print substr($0, 5); next }
    inside && started && /^$/ { print ""; next }
    inside && started { exit }
  ' "$readme" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

# The first records of the sample as gl.dat in the current folder.
cluster_data() {
  head -n "$2" "$1" >gl.dat
}

# framemd5 of every decoded frame of a video, without the header lines that name the file.
cluster_frames() {
  ffmpeg -v error -i "$1" -f framemd5 - | grep -v '^#'
}

# The built program as `tactilo` on PATH, for the recipes, and the sample's first records as
# gl.dat in a folder of the work folder, which becomes the current one.
cluster_prepare_run() {
  local program=$1 sample=$2 records=$3
  mkdir -p "$cluster_work/bin" "$cluster_work/run"
  ln -s "$program" "$cluster_work/bin/tactilo"
  export PATH="$cluster_work/bin:$PATH"
  cd "$cluster_work/run"
  head -n "$records" "$sample" >gl.dat
}

cluster_md5s() {
  cluster_frames "$1" | awk -F', *' '{ print $NF }'
}

# talk.mp4, joined from part-1.mp4 ... part-K.mp4, against the parts and one export of the whole
# (records a multiple of K); the recipe file tells how the parts were made.
cluster_check_join() {
  local k=$1 records=$2 recipe_file=$3
  [ -s talk.mp4 ] || cluster_fail "the recipe made no talk.mp4"
  local i
  : >parts.md5
  for i in $(seq "$k"); do
    [ -s "part-$i.mp4" ] || cluster_fail "no part-$i.mp4"
    cluster_md5s "part-$i.mp4" >"part-$i.md5"
    # Equal parts: as many frames each, so no part overlaps or leaves out its neighbour's.
    [ "$(wc -l <"part-$i.md5")" -eq $((records / k)) ] ||
      cluster_fail "part-$i.mp4 holds $(wc -l <"part-$i.md5") frames, not $((records / k))"
    cat "part-$i.md5" >>parts.md5
  done
  # The join copies every frame of the parts, in order, and nothing else.
  cluster_md5s talk.mp4 >joined.md5
  cmp -s parts.md5 joined.md5 || cluster_fail "talk.mp4 does not hold the parts' frames in order"

  # One export of the whole, made losslessly as the recipe makes its parts: the join must hold
  # its frames bit for bit, with the same times (the whole framemd5 line, not only the sums).
  grep -q -- '--crf 0' "$recipe_file" || cluster_fail "the recipe does not encode its parts losslessly"
  tactilo --data gl.dat --export-video whole.mp4 --crf 0 2>whole.log || cluster_fail "$(tail -1 whole.log)"
  cluster_frames whole.mp4 >whole.framemd5
  cluster_frames talk.mp4 >joined.framemd5
  local whole joined
  whole=$(wc -l <whole.framemd5)
  joined=$(wc -l <joined.framemd5)
  [ "$whole" -eq "$records" ] || cluster_fail "one export holds $whole frames, not $records"
  [ "$joined" -eq "$whole" ] || cluster_fail "the join holds $joined frames, one export $whole"
  if ! cmp -s whole.framemd5 joined.framemd5; then
    diff whole.framemd5 joined.framemd5 | head -n 6 >&2 || true
    cluster_fail "the join's framemd5 is not that of one export of the whole"
  fi
  echo "the join holds the $joined frames of one export, bit for bit"
}
