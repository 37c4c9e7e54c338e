#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) on the given C++ files, or without arguments on
# the C++ files changed against main (committed or not). A header stands for the .cpp
# file of the same name. Uses the compile commands of the build folder ($KW_BUILD_DIR or
# build/; scripts/build.sh writes them). Fails when clang-tidy reports anything.
# Usage: scripts/clang-tidy.sh [FILE...]
# The whole tree takes long; run it on what you changed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KW_BUILD_DIR:-build}
if ! command -v clang-tidy >/dev/null 2>&1; then
  echo "tidy: clang-tidy not found (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$BUILD_DIR/compile_commands.json" ]; then
  echo "tidy: $BUILD_DIR/compile_commands.json missing; configure first (scripts/build.sh)" >&2
  exit 1
fi

if [ $# -gt 0 ]; then
  candidates=("$@")
else
  mapfile -t candidates < <(git diff --name-only --diff-filter=ACMR \
    "$(git merge-base main HEAD)" -- '*.cpp' '*.h')
fi

files=()
for file in "${candidates[@]}"; do
  case $file in
    *.h) file=${file%.h}.cpp ;;
  esac
  # Files built apart from the main build (the fuzz targets) have no compile command.
  if [ -f "$file" ] && grep -qF "\"file\": \"$PWD/$file\"" "$BUILD_DIR/compile_commands.json"; then
    files+=("$file")
  fi
done
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no C++ file of the main build to check"
  exit 0
fi
printf '%s\n' "${files[@]}" | sort -u |
  xargs -r -P "$(nproc)" -n 1 clang-tidy -p "$BUILD_DIR" --quiet --warnings-as-errors='*'
echo "tidy: ${#files[@]} files checked"
