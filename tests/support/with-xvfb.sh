#!/usr/bin/env bash
# Runs a command under an X server of its own: Xvfb picks a free display
# number itself (-displayfd), so several of these can run side by side.
# XVFB_SCREEN sets the screen's size and depth.
set -euo pipefail
fifo_dir=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1600x1200x24}" -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
# Xvfb writes its display number once it takes connections; the deadline
# only ends a server that never does.
read -r -t 60 number <"$fifo_dir/display" || {
  echo "with-xvfb.sh: Xvfb gave no display number within 60 s" >&2
  cat "$fifo_dir/xvfb.log" >&2
  exit 1
}
export DISPLAY=":$number"
# The number alone does not prove that the server takes connections (a
# stale socket of a killed server may stand under that name): wait until
# the display answers.
for _ in $(seq 600); do
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-xvfb.sh: Xvfb on $DISPLAY ended before it answered" >&2
    cat "$fifo_dir/xvfb.log" >&2
    exit 1
  fi
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool getdisplaygeometry >/dev/null 2>&1 || {
  echo "with-xvfb.sh: $DISPLAY did not answer within 60 s" >&2
  cat "$fifo_dir/xvfb.log" >&2
  exit 1
}
# For tests that wait until the server has nothing left to do.
export XVFB_PID=$xvfb_pid
export GDK_BACKEND=x11
export LIBGL_ALWAYS_SOFTWARE=1
export NO_AT_BRIDGE=1
"$@"
