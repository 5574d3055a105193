#!/usr/bin/env bash
# Checks the installed desktop files with the desktop's own validators and
# that every file lands where the desktop looks: bash validate.sh PREFIX
set -euo pipefail
prefix=$1
share=$prefix/share
id=fr.kavoru.Kavoru
fail=0
check() { if ! "$@"; then echo "FAILED: $*"; fail=1; fi; }

for file in bin/kavoru share/kavoru/HELP.hhp share/kavoru/aide/index.html \
            share/kavoru/new.bmp share/kavoru/open.bmp share/kavoru/save.bmp share/kavoru/draw.bmp \
            share/applications/$id.desktop share/mime/packages/kavoru.xml \
            share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
            share/icons/hicolor/256x256/apps/$id.png share/metainfo/$id.metainfo.xml \
            share/man/man1/kavoru.1.gz share/man/man1/kavoru-export.1.gz; do
  check test -s "$prefix/$file"
done

check desktop-file-validate "$share/applications/$id.desktop"
check appstreamcli validate --no-net --pedantic "$share/metainfo/$id.metainfo.xml"

# The MIME type, compiled as the desktop compiles it, in a scratch copy.
mime=$(mktemp -d)
trap 'rm -rf "$mime"' EXIT
mkdir -p "$mime/packages"
cp "$share/mime/packages/kavoru.xml" "$mime/packages/"
check update-mime-database "$mime"
check grep -qx '50:application/x-kavoru:\*\.tri' "$mime/globs2"
check grep -qx 'application/x-kavoru text/plain' "$mime/subclasses"
check grep -q 'Dessin Kavoru' "$mime/application/x-kavoru.xml"

# The installation itself made the desktop see it, with the prefix as the
# only data folder: a "*.tri" file has the type, Kavoru opens it (GLib hides
# an entry whose program is not on PATH), and the icon cache is sound.
empty=$(mktemp -d)
trap 'rm -rf "$mime" "$empty"' EXIT
as_desktop() {
  env -i "PATH=$prefix/bin:/usr/bin:/bin" "XDG_DATA_DIRS=$share" "XDG_DATA_HOME=$empty" \
    "XDG_CONFIG_HOME=$empty" "XDG_CONFIG_DIRS=$empty" GIO_USE_VFS=local LC_ALL=C.UTF-8 "$@"
}
mkdir "$empty/files"
printf '0\n255 255 255\n' >"$empty/files/dessin.tri"
type=$(as_desktop gio info -a standard::content-type "$empty/files/dessin.tri" | sed -n 's/^ *standard::content-type: //p')
check test "$type" = application/x-kavoru
default=$(as_desktop gio mime application/x-kavoru | sed -n 1p)
check test "$default" = "Default application for “application/x-kavoru”: $id.desktop"
check gtk-update-icon-cache --validate "$share/icons/hicolor"

# The icon's bitmaps have the sizes their folders say.
for size in 16 48 256; do
  check sh -c "file '$share/icons/hicolor/${size}x${size}/apps/$id.png' | grep -q '$size x $size'"
done

# The manual pages read without a warning from man itself, each with its
# own NAME line. Read in a UTF-8 locale, as a French reader's is: without
# one (a login with no LANG), man writes "é" as "e".
page=$(mktemp)
check_page() {
  check sh -c "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '$share/man/man1/$1.1.gz' >'$page' 2>&1 && ! grep -q warning '$page' && grep -q '$2' '$page'"
}
check_page kavoru 'kavoru - éditeur'
check_page kavoru-export 'kavoru-export - enregistre'
rm -f "$page"
exit $fail
