#!/usr/bin/env bash
# Counts the instructions that Kavoru and the floor run up to their first
# buffer swap, under valgrind's callgrind: Kavoru with no drawing against the
# floor, and Kavoru with the start-up benchmark's drawing named against the
# floor drawing the same triangles (--scene). Unlike a time, a count is the
# same from one run to the next and whatever else the machine is doing, so
# it tells a change of a fraction of a percent; it does not count the X
# server's work, nor the kernel's.
#
#   bash tools/count-startup.sh [bin-folder...]
#
# Each folder (build/bin unless given) holds kavoru, kavoru_floor and what
# Kavoru reads at start-up; several folders, such as an older commit's
# build, are counted one after the other under the same X server. With
# KEEP_COUNTS=folder, the callgrind files stay there for callgrind_annotate.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=("$@")
[ ${#folders[@]} -eq 0 ] && folders=(build/bin)

if [ -z "${KAVORU_COUNT_DISPLAY:-}" ]; then
  absolute=()
  for folder in "${folders[@]}"; do
    absolute+=("$(realpath "$folder")")
  done
  XVFB_SCREEN=2560x1600x24 KAVORU_COUNT_DISPLAY=1 \
    exec tests/support/with-xvfb.sh bash tools/count-startup.sh "${absolute[@]}"
fi
command -v valgrind >/dev/null || { echo "count-startup.sh: valgrind is missing (tools/install-deps.sh --tests)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
counts=${KEEP_COUNTS:-$work}
mkdir -p "$counts"
# The start-up benchmark's drawing, which the floor draws with --scene.
drawing=$PWD/bench/scene.tri
# An empty state folder: no kept drawing comes back.
export XDG_STATE_HOME=$work/state
mkdir -p "$XDG_STATE_HOME"

# Starts a program in the background in $folder; its process id in $started.
start() {
  (cd "$folder" && exec "$@" >/dev/null 2>&1) &
  started=$!
}

stop() {
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# Prints the instructions run before the first buffer swap of a command.
count() {
  local name=$1
  shift
  # A plain run first: Mesa writes the shaders that it builds for the first
  # triangles to its disk cache from a thread of its own, which a program
  # stopped at its first frame never lets finish. Uncached, LLVM builds
  # them anew: 100 M instructions more than the cached start that users and
  # the start-up benchmark see.
  start "$@"
  sleep 3
  stop "$started"
  local out=$counts/$index/$name
  rm -f "$out".*
  start valgrind --tool=callgrind --dump-before=glXSwapBuffers --callgrind-out-file="$out.%p" "$@"
  local dump=""
  for _ in $(seq 1500); do
    # The first dump, whole once its last line, the totals, is written.
    for dump in "$out".*.1; do
      [ -e "$dump" ] && tail -n 1 "$dump" | grep -q '^totals:' && break 2
    done
    dump=""
    sleep 0.2
  done
  stop "$started"
  [ -n "$dump" ] || { echo "count-startup.sh: no first frame from $*" >&2; exit 1; }
  mv "$dump" "$out.callgrind"
  rm -f "$out".[0-9]*
  sed -n 's/^summary: //p' "$out.callgrind"
}

millions() {
  awk -v n="$1" 'BEGIN { printf "%.1f M", n / 1e6 }'
}

ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'
}

printf '%-52s %12s %12s %8s\n' "Instructions to the first buffer swap" Kavoru floor ratio
for index in "${!folders[@]}"; do
  folder=${folders[$index]}
  echo "$folder"
  mkdir -p "$counts/$index"
  kavoru=$(count kavoru ./kavoru)
  floor=$(count floor ./kavoru_floor)
  printf '%-52s %12s %12s %8s\n' "  no drawing, against the floor" "$(millions "$kavoru")" \
    "$(millions "$floor")" "$(ratio "$kavoru" "$floor")"
  named=$(count kavoru-named ./kavoru "$drawing")
  scene=$(count floor-scene ./kavoru_floor --scene)
  printf '%-52s %12s %12s %8s\n' "  a drawing named, against the floor drawing it" "$(millions "$named")" \
    "$(millions "$scene")" "$(ratio "$named" "$scene")"
done
