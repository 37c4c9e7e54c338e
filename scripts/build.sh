#!/usr/bin/env bash
# Configures and builds Kwitolan into build/ (or $KW_BUILD_DIR).
# Usage: scripts/build.sh [TARGET...]: without targets everything (the program, the tests
# and the benchmarks) is built; with targets only those and what they need, e.g.
# "scripts/build.sh kwitolan" builds the program alone.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KW_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# KW_WARNINGS_AS_ERRORS=ON (as ./test.sh sets it) makes every compiler warning an error.
if [ -n "${KW_WARNINGS_AS_ERRORS:-}" ] &&
    ! grep -qx "KW_WARNINGS_AS_ERRORS:BOOL=$KW_WARNINGS_AS_ERRORS" "$BUILD_DIR/CMakeCache.txt"; then
  cmake -S . -B "$BUILD_DIR" -DKW_WARNINGS_AS_ERRORS="$KW_WARNINGS_AS_ERRORS"
fi
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$BUILD_DIR" --parallel "$(nproc)" "${targets[@]}"
