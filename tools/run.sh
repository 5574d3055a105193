#!/usr/bin/env bash
# Installs what building and running Kavoru needs, builds kavoru and
# kavoru-export (no tests), and starts Kavoru in the folder that holds its
# help book and toolbar images.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
cd build/bin
exec ./kavoru
