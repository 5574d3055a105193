#!/usr/bin/env bash
# Builds the Debian package with cpack, checks its control fields and
# contents, and unpacks it (never installs it); VERSION is the project's:
#   bash deb.sh BUILD WORK VERSION
set -euo pipefail
build=$1
work=$2
version=$3
source=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/kavoru_*.deb)
fail=0
check() { if ! "$@"; then echo "FAILED: $*"; fail=1; fi; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# From dpkg-shlibdeps: the toolkit's libraries, OpenGL, Cairo, the C++ runtime.
for package in libwxgtk3.2-1 libwxgtk-gl3.2-1 libwxbase3.2-1 libopengl0 libcairo2 libstdc++6 libc6 wx3.2-i18n; do
  check grep -q "\b$package\b" <<<"$depends"
done
check test "$(dpkg-deb -f "$deb" Package)" = kavoru
check test "$(dpkg-deb -f "$deb" Section)" = graphics

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents.txt"
for path in ./usr/bin/kavoru ./usr/bin/kavoru-export ./usr/share/thumbnailers/kavoru.thumbnailer \
            ./usr/share/kavoru/HELP.hhp ./usr/share/kavoru/draw.bmp \
            ./usr/share/applications/fr.kavoru.Kavoru.desktop ./usr/share/mime/packages/kavoru.xml \
            ./usr/share/icons/hicolor/scalable/apps/fr.kavoru.Kavoru.svg \
            ./usr/share/icons/hicolor/48x48/apps/fr.kavoru.Kavoru.png \
            ./usr/share/metainfo/fr.kavoru.Kavoru.metainfo.xml ./usr/share/man/man1/kavoru.1.gz \
            ./usr/share/man/man1/kavoru-export.1.gz \
            ./usr/share/doc/kavoru/copyright ./usr/share/doc/kavoru/changelog.gz; do
  check grep -qx "$path" "$work/contents.txt"
done
# Nothing of the build's own: no tests, benchmarks or libraries.
check test "$(grep -c '^./usr/bin/.' "$work/contents.txt")" = 2
check sh -c "! grep -q '\.a$' '$work/contents.txt'"
# Nor the desktop's caches: the system's triggers build those on install.
check sh -c "! grep -E '/(mime\.cache|globs2?|subclasses|mimeinfo\.cache|icon-theme\.cache)$' '$work/contents.txt'"

dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr
metainfo=$root/share/metainfo/fr.kavoru.Kavoru.metainfo.xml

# One version throughout: the project's, for the package, both programs (no
# display needed), the AppStream record's latest release and the changelog's
# latest entry.
check test "$(dpkg-deb -f "$deb" Version)" = "$version"
check test "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/kavoru" --version)" = "Kavoru, version $version"
check test "$("$root/bin/kavoru-export" --version)" = "kavoru-export (Kavoru) version $version"
check test "$(sed -n '/<release /{s/.*<release version="\([^"]*\)".*/\1/p;q}' "$metainfo")" = "$version"
check test "$(zcat "$root/share/doc/kavoru/changelog.gz" | sed -n '1s/^kavoru (\([^)]*\)) .*/\1/p')" = "$version"

# Free software under the GPL, version 3 or later: the licence's text beside
# the sources, the package's copyright file and the AppStream record agree.
check cmp -s "$source/COPYING" /usr/share/common-licenses/GPL-3
check grep -qx 'License: GPL-3+' "$root/share/doc/kavoru/copyright"
check grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo"
exit $fail
