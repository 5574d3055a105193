#!/usr/bin/env bash
# Installs, from Debian 12's packages, whatever Kavoru needs to build, run and
# be tested that this machine lacks. Runs as root, or through sudo otherwise.
set -euo pipefail

packages=(
  cmake g++ make
  libwxgtk3.2-dev libgl1-mesa-dri
  xvfb xauth xdotool libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  wx3.2-i18n librsvg2-bin
  desktop-file-utils appstream shared-mime-info man-db file
  dpkg-dev fakeroot
  libgtk-3-dev pkg-config locales
  libcairo2-dev poppler-utils
)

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
