#!/usr/bin/env bash
# Builds the Debian package from a built tree into a temporary folder and checks that it
# carries the program, the built-in templates, the menu entry, the icon and the run-time
# dependencies. Usage: check_package.sh <build folder>
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
package=$(ls "$out"/kwitolan_*_amd64.deb)
contents=$(dpkg-deb --contents "$package")
for path in ./usr/bin/kwitolan ./usr/share/kwitolan/wydruki/rachunki/rachunek.kwr \
    ./usr/share/kwitolan/wydruki/rachunki/dowod_sprzedazy.kwr \
    ./usr/share/applications/kwitolan.desktop \
    ./usr/share/icons/hicolor/scalable/apps/kwitolan.svg; do
  if ! grep -q " $path\$" <<<"$contents"; then
    echo "missing in the package: $path"
    exit 1
  fi
done
depends=$(dpkg-deb --field "$package" Depends)
for dependency in libqt6widgets6 libqt6sql6-sqlite qt6-qpa-plugins libfreexl1 libzip4; do
  if ! grep -q "$dependency" <<<"$depends"; then
    echo "dependency not declared: $dependency"
    exit 1
  fi
done
if grep -q "baza.sqlite\|ustawienia.ini" <<<"$contents"; then
  echo "the package carries user data"
  exit 1
fi
echo "package contents checked: $package"
