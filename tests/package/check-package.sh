#!/usr/bin/env bash
# Checks the Debian package in DEB_DIR: its name and declared dependencies, its file list
# (programs, desktop entry, MIME type, icon, compressed manual pages, the source tree's
# colour tables), and that the programs it holds run from where it was unpacked.
#
#   tests/package/check-package.sh DEB_DIR SOURCE_DIR VERSION
set -euo pipefail
deb_dir="$1" source="$2" version="$3"
debs=("$deb_dir"/velmora_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one velmora_*.deb in $deb_dir"; exit 1; }
deb="${debs[0]}"
work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

info="$(dpkg-deb -I "$deb")"
grep -qx " Package: velmora" <<<"$info" || fail "package name"
grep -qx " Version: $version" <<<"$info" || fail "version $version"
grep -q "^ Maintainer: ." <<<"$info" || fail "maintainer"
depends="$(sed -n 's/^ Depends: //p' <<<"$info")"
# dpkg-shlibdeps found the libraries the programs link: the C library, Qt, ISA-L, zlib.
names="$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')"
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libisal2 zlib1g; do
  grep -qxF "$package" <<<"$names" || fail "dependency $package missing from: $depends"
done

dpkg-deb -x "$deb" "$work/root"
expected=(
  usr/bin/velmora usr/bin/velmora-info usr/bin/velmora-render
  usr/share/applications/velmora.desktop
  usr/share/mime/packages/velmora.xml
  usr/share/icons/hicolor/128x128/apps/velmora.png
  usr/share/man/man1/velmora.1.gz usr/share/man/man1/velmora-info.1.gz usr/share/man/man1/velmora-render.1.gz
)
while IFS= read -r table; do
  expected+=("usr/share/velmora/colortables/$table")
done < <(cd "$source/display/colortables" && find . -type f -name '*.pal' -printf '%P\n')
[ -n "$(ls "$source"/display/colortables/*.pal)" ] || fail "no colour tables in the sources"
for file in "${expected[@]}"; do
  [ -f "$work/root/$file" ] || fail "missing $file"
done
for page in "$work"/root/usr/share/man/man1/*.gz; do
  gzip -t "$page" || fail "$page is not gzip"
  gzip -dc "$page" | grep -q '^\.TH ' || fail "$page is no manual page"
done
# Nothing else: no test programs, no headers, no build leftovers.
unexpected="$(cd "$work/root" && find . -type f -printf '%P\n' | grep -v -e '^usr/bin/velmora' -e '^usr/share/' || true)"
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

# The programs answer from the unpacked tree, the viewer without any display.
for program in velmora velmora-info velmora-render; do
  answer="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/root/usr/bin/$program" --version)" \
    || fail "$program --version failed"
  [ "$answer" = "$program $version" ] || fail "$program --version said '$answer'"
done
"$work/root/usr/bin/velmora-render" "$source/samples/starfield16.fits" "$work/s.png" || fail "rendering a sample"
[ -s "$work/s.png" ] || fail "no picture from the sample"

[ "$failed" -eq 0 ] && echo "package $(basename "$deb") checked: ${#expected[@]} files, depends: $depends"
exit "$failed"
