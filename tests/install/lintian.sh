#!/usr/bin/env bash
# Lintian's verdict on the Debian package that deb.sh built in WORK: neither
# error nor warning. Every tag is printed, notes included.
#   bash lintian.sh WORK
set -euo pipefail
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed (bash tools/install-deps.sh --tests installs it): skipped"
  exit 77
fi
lintian --fail-on error,warning --display-info "$1"/kavoru_*.deb
