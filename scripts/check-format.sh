#!/usr/bin/env bash
# Checks that every tracked C++ file is laid out as .clang-format says; prints the places
# that are not and fails. To lay a file out: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "format: clang-format not found (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
  echo "format: the files above are not laid out as .clang-format says" >&2
  exit 1
fi
echo "format: $(git ls-files '*.cpp' '*.h' | wc -l) C++ files laid out as .clang-format says"
