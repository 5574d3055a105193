#!/usr/bin/env bash
# Installs, from Debian 12's packages, what this machine lacks to build and
# run Kavoru; with --tests, also what its tests and benchmarks add. Runs as
# root, or through sudo otherwise.
#   bash tools/install-deps.sh [--tests]
set -euo pipefail

# Building and running kavoru and kavoru-export: the compiler, the toolkit
# with its OpenGL canvas and French catalog, GTK's headers (the program
# names its widgets for screen readers through GTK), Mesa's OpenGL, Cairo, and
# rsvg-convert for the icon's bitmaps. The desktop's cache builders, run by
# an installation into a prefix, come with the desktop itself and are used
# only where they exist.
program=(
  cmake g++ make pkg-config
  libwxgtk3.2-dev libgtk-3-dev libgl1-mesa-dri wx3.2-i18n
  libcairo2-dev librsvg2-bin
)

# What the tests and benchmarks add: their frameworks, clang's libFuzzer,
# an X server and X input, the accessibility bus and a D-Bus session with
# Python's AT-SPI client, the desktop's validators and cache
# builders, the Debian package tools and lintian, the renderers that read
# pictures back, the clipboard reader (xclip), the locales tools, and
# valgrind, which counts the start-up's instructions
# (tools/count-startup.sh). Ninja and the mold linker make the test build a
# few minutes shorter (tools/build.sh).
tests=(
  ninja-build mold
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool xclip libx11-dev libxtst-dev
  at-spi2-core dbus python3-gi gir1.2-atspi-2.0
  desktop-file-utils appstream shared-mime-info gtk-update-icon-cache libglib2.0-bin
  man-db file dpkg-dev fakeroot lintian
  poppler-utils locales valgrind
)

packages=("${program[@]}")
case "${1:-}" in
  --tests) packages+=("${tests[@]}") ;;
  "") ;;
  *) echo "Usage: bash tools/install-deps.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
