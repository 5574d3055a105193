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
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
