#!/usr/bin/env bash
# Builds, then runs every benchmark under an X server of its own, with a
# screen large enough for a 1920 x 1080 canvas, and prints the figures with
# their Kavoru / floor ratios: start-up and peak memory, one repaint, and the
# drawing-file reader and writer. Each figure is the median of several runs
# (11 unless given): bash tools/bench.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
bash tools/install-deps.sh
bash tools/build.sh

fifo_dir=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
read -r -t 20 number <"$fifo_dir/display" || { cat "$fifo_dir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$number"
export GDK_BACKEND=x11
export LIBGL_ALWAYS_SOFTWARE=1
export NO_AT_BRIDGE=1

# Kavoru, and so every benchmark that builds its window, needs the help book
# and the toolbar images in its working directory.
cd build/bin
echo "== Start-up and memory"
./bench_startup "$runs"
echo
echo "== Repaint"
./bench_repaint --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true --benchmark_color=false
echo
echo "== Drawing files"
./bench_drawingfile --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true --benchmark_color=false
