#!/usr/bin/env bash
# Remakes the pictures of the user's guide (docs/podrecznik/obrazy/*.png): builds the
# picture maker, which starts the program on a sample database on an offscreen screen of
# 1024x768 pixels, opens each window in a chosen state and saves what it shows. Run it
# after changing a window; then commit the pictures with the change.
# Usage: scripts/guide-pictures.sh        (build folder: build/, or $KW_BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KW_BUILD_DIR:-build}
scripts/install-deps.sh
scripts/build.sh guide_pictures
OUT=docs/podrecznik/obrazy
mkdir -p "$OUT"
# One run at a time: the maker's sample data folder has a fixed name.
exec 9>"${TMPDIR:-/tmp}/kwitolan-guide-pictures.lock"
flock 9
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
QT_QPA_PLATFORM=offscreen LANG=pl_PL.UTF-8 "$BUILD_DIR/tests/app/guide_pictures" "$fresh" \
  2> >(grep -v -e 'does not support' -e 'XDG_RUNTIME_DIR' >&2)
# Only a complete set replaces the pictures; a picture no window makes any more goes.
rm -f "$OUT"/*.png
cp "$fresh"/*.png "$OUT"/
echo "pictures: $(ls "$OUT"/*.png | wc -l) in $OUT ($(du -sh "$OUT" | cut -f1))"
