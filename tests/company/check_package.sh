#!/usr/bin/env bash
# Builds the Debian package from a built tree into a temporary folder and checks it:
# the program, the built-in templates, the menu entry and icon are in it, the run-time
# dependencies are declared (each a package that exists here), no user data is shipped,
# the unpacked program starts and fills a fresh data folder with the templates, and
# lintian, Debian's package checker, reports no error and no warning.
# Usage: check_package.sh <build folder>
set -euo pipefail
build=$1
tmp=${KW_TEST_TMP:-${TMPDIR:-/tmp}}
mkdir -p "$tmp"
out=$(mktemp -d "$tmp/kwpackage-XXXXXX")
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
package=$(ls "$out"/kwitolan_*_amd64.deb)
contents=$(dpkg-deb --contents "$package")
fail() {
  echo "$*"
  exit 1
}

for path in ./usr/bin/kwitolan ./usr/share/kwitolan/wydruki/rachunki/rachunek.kwr \
    ./usr/share/kwitolan/wydruki/rachunki/dowod_sprzedazy.kwr \
    ./usr/share/applications/kwitolan.desktop \
    ./usr/share/icons/hicolor/scalable/apps/kwitolan.svg \
    ./usr/share/doc/kwitolan/copyright ./usr/share/doc/kwitolan/changelog.gz \
    ./usr/share/doc/kwitolan/README.md ./usr/share/man/man1/kwitolan.1.gz; do
  grep -q " $path\$" <<<"$contents" || fail "missing in the package: $path"
done
if grep -q "baza.sqlite\|ustawienia.ini" <<<"$contents"; then
  fail "the package carries user data"
fi

# Every declared dependency is a real package (installed here, where the program runs),
# and every library the program links comes from a declared package.
depends=$(dpkg-deb --field "$package" Depends)
for dependency in $(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/ //g'); do
  dpkg-query -W "$dependency" >/dev/null 2>&1 || fail "declared dependency is no package: $dependency"
done
dpkg-deb -x "$package" "$out/root"
program="$out/root/usr/bin/kwitolan"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for library in $(objdump -p "$program" | awk '/NEEDED/ {print $2}'); do
  owner=$(dpkg -S "$multiarch/$library" 2>/dev/null | grep "/$multiarch/$library\$" | head -1 |
    cut -d: -f1)
  case "$owner" in
    libc6 | libstdc++6 | libgcc-s1 | "") continue ;;
  esac
  grep -q "\b$owner\b" <<<"$depends" || fail "$library comes from $owner, which is not declared"
done

grep -q '^Exec=kwitolan$' "$out/root/usr/share/applications/kwitolan.desktop" ||
  fail "the menu entry does not start kwitolan"

# The unpacked program starts on an empty data folder and copies the templates there.
mkdir "$out/data"
KWITOLAN_DATA_DIR="$out/data" QT_QPA_PLATFORM=offscreen timeout 60 "$program" --exit-after-show ||
  fail "the packaged program did not start"
[ -f "$out/data/baza.sqlite" ] || fail "the packaged program made no database"
[ -f "$out/data/wydruki/rachunki/rachunek.kwr" ] || fail "templates were not copied to the data folder"
"$program" --version | grep -q '^Kwitolan [0-9]' || fail "the packaged program gives no version"

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$package" || fail "lintian reports problems in the package"
elif [ "${KW_TEST_COMPLETE:-0}" = 1 ]; then
  fail "lintian is not installed, but the test run requires it"
else
  echo "lintian is not installed: the package was not checked by it"
fi
echo "package contents checked: $(basename "$package")"
