#!/usr/bin/env bash
# Builds, then runs every benchmark under an X server of its own, with a
# screen large enough for a 1920 x 1080 canvas, and prints the figures with
# their Kavoru / floor ratios: start-up and peak memory, one repaint, one
# pointer move of a drag against a plain repaint, the
# drawing-file reader and writer, and a preview made by kavoru-export. Each
# figure is the median of several runs (11 unless given, at least 3); the
# start-up figures come with their range, and with how busy the machine was
# with other work: only an idle machine's figures are worth keeping.
# bash tools/bench.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
if [ -z "${SKIP_BUILD:-}" ]; then
  bash tools/install-deps.sh --tests
  bash tools/build.sh --all
fi

# A screen large enough for a 1920 x 1080 canvas.
if [ -z "${KAVORU_BENCH_DISPLAY:-}" ]; then
  XVFB_SCREEN=2560x1600x24 KAVORU_BENCH_DISPLAY=1 SKIP_BUILD=1 \
    exec tests/support/with-xvfb.sh bash tools/bench.sh "$runs"
fi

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
echo "== Dragging a triangle"
./bench_drag --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true --benchmark_color=false
echo
echo "== Drawing files"
./bench_drawingfile --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true --benchmark_color=false
echo
echo "== Export"
./bench_export "$runs"
