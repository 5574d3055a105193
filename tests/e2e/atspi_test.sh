#!/usr/bin/env bash
# The screen-reader test in a D-Bus session of its own, where the
# accessibility bus starts on demand, with GTK's bridge to it switched on.
# Runs under an X server of its own (with-xvfb.sh).
set -euo pipefail
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
# The accessibility bus puts its socket there; CI's root has none.
export XDG_RUNTIME_DIR=$runtime
export GSETTINGS_BACKEND=memory
unset NO_AT_BRIDGE
# Debian's Python, which has the AT-SPI bindings, whatever python3 the
# PATH finds first.
dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/atspi_test.py"
