#!/usr/bin/env bash
# Installs the build into a fresh temporary prefix: bash install.sh BUILD PREFIX
set -euo pipefail
rm -rf "$2"
# As a user installs it: not staged, so the desktop's caches are rebuilt.
env -u DESTDIR cmake --install "$1" --prefix "$2" >/dev/null
