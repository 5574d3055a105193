#!/usr/bin/env bash
# Installs what is missing for the program and its tests, builds the programs
# and the tests (not the benchmarks, which no test runs), and runs every test: the plain
# and the sanitizer builds of each test program (each GUI program under an X
# server of its own) and a bounded fuzzing run of the drawing-file reader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --tests
bash tools/build.sh --tests
cd build
# Two tests a core: most of them wait on their X server, on the program's
# timers or on the programs they start as much as they compute, and the
# longest (the random run, the crash test's two parts) start first. Three a
# core made the run slower again: the waits polled longer for the same work.
ctest --output-on-failure --parallel "$(( $(nproc) * 2 ))" --timeout 600
