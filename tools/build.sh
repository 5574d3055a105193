#!/usr/bin/env bash
# Configures and builds in build/, showing the build's progress:
#   bash tools/build.sh          kavoru, kavoru-export and what installing
#                                them takes (icons, manual pages)
#   bash tools/build.sh --tests  that and the tests (what tools/test.sh runs)
#   bash tools/build.sh --all    that, the tests and the benchmarks
set -euo pipefail
cd "$(dirname "$0")/.."

configure() {
  echo "== Configuring the build in build/"
  local log generator=()
  # A new build uses Ninja where it is installed: it starts the compilers
  # sooner and keeps both cores busy to the end, where make waits on each
  # target's own steps. A build already configured keeps its generator.
  if [ ! -f build/CMakeCache.txt ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
  fi
  log=$(mktemp)
  if ! cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}

case "${1:-}" in
  --tests)
    # The benchmarks are no test's: they stay out of the test command's build.
    configure -DKAVORU_TESTS=ON -DKAVORU_BENCH=OFF
    echo "== Building Kavoru and its tests"
    cmake --build build -j "$(nproc)"
    ;;
  --all)
    configure -DKAVORU_TESTS=ON -DKAVORU_BENCH=ON
    echo "== Building Kavoru, its tests and its benchmarks"
    cmake --build build -j "$(nproc)"
    ;;
  "")
    # A first build leaves the tests and benchmarks out, and so needs none of
    # their packages; a build that has them keeps them.
    if [ -f build/CMakeCache.txt ]; then
      configure
    else
      configure -DKAVORU_TESTS=OFF -DKAVORU_BENCH=OFF
    fi
    echo "== Building kavoru and kavoru-export"
    cmake --build build -j "$(nproc)" --target programs
    ;;
  *) echo "Usage: bash tools/build.sh [--tests | --all]" >&2; exit 2 ;;
esac
