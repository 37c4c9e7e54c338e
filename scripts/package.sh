#!/usr/bin/env bash
# Builds the Debian package of Kwitolan (kwitolan_<version>_amd64.deb) in the build
# folder, prints its whole control information and lists its contents. Install it with:
# sudo apt install ./build/kwitolan_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KW_BUILD_DIR:-build}
scripts/install-deps.sh
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" --target kwitolan --parallel "$(nproc)"
(cd "$BUILD_DIR" && cpack -G DEB --config CPackConfig.cmake >/dev/null)
package=$(ls -t "$BUILD_DIR"/kwitolan_*_amd64.deb | head -1)
dpkg-deb --info "$package"
dpkg-deb --contents "$package"
echo "package: $package"
