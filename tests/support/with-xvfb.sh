#!/usr/bin/env bash
# Runs a command under an X server of its own: Xvfb picks a free display
# number itself (-displayfd), so several of these can run side by side.
# XVFB_SCREEN sets the screen's size and depth.
#
# The server admits only holders of a cookie of this run's: a number that
# another server still answers to while it ends (its socket outlives its
# lock) then refuses us instead of passing for ours. A server that never
# answers is ended and another started, at most three times.
set -euo pipefail
work_dir=$(mktemp -d)
xvfb_pid=
stop_server() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  xvfb_pid=
}
trap 'stop_server; rm -rf "$work_dir"' EXIT
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# The server takes every cookie in its file, whatever display it names.
: >"$work_dir/server"
xauth -q -f "$work_dir/server" add :0 . "$cookie"
export XAUTHORITY="$work_dir/client"

# Starts a server and waits until it answers; false when it does not.
start_server() {
  rm -f "$work_dir/display"
  mkfifo "$work_dir/display"
  Xvfb -displayfd 3 -auth "$work_dir/server" -screen 0 "${XVFB_SCREEN:-1600x1200x24}" -nolisten tcp \
    3>"$work_dir/display" 2>"$work_dir/xvfb.log" &
  xvfb_pid=$!
  local number
  # Xvfb writes its display number once it takes connections.
  read -r -t 60 number <"$work_dir/display" || {
    echo "with-xvfb.sh: Xvfb gave no display number within 60 s" >&2
    return 1
  }
  export DISPLAY=":$number"
  : >"$XAUTHORITY"
  xauth -q add "$DISPLAY" . "$cookie"
  for _ in $(seq 200); do
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "with-xvfb.sh: Xvfb on $DISPLAY ended before it answered" >&2
      return 1
    fi
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "with-xvfb.sh: $DISPLAY did not answer within 20 s" >&2
  return 1
}

attempt=1
until start_server; do
  cat "$work_dir/xvfb.log" >&2
  stop_server
  if [ "$attempt" -ge 3 ]; then
    exit 1
  fi
  attempt=$((attempt + 1))
done
# For tests that wait until the server has nothing left to do.
export XVFB_PID=$xvfb_pid
export GDK_BACKEND=x11
export LIBGL_ALWAYS_SOFTWARE=1
export NO_AT_BRIDGE=1
"$@"
