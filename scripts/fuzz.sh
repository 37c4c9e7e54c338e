#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang and runs each briefly.
# Skipped with a message when clang or its fuzzer runtime is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KW_BUILD_DIR:-build}/fuzz
SECONDS_PER_TARGET=${KW_FUZZ_SECONDS:-20}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, fuzz targets skipped"
  exit 0
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer - -o /dev/null >/dev/null 2>&1; then
  echo "fuzz: clang has no libFuzzer runtime (libclang-rt-dev), fuzz targets skipped"
  exit 0
fi

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  CXX=clang++ cmake -S fuzz -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if [ -n "${KW_WARNINGS_AS_ERRORS:-}" ] &&
    ! grep -qx "KW_WARNINGS_AS_ERRORS:BOOL=$KW_WARNINGS_AS_ERRORS" "$BUILD_DIR/CMakeCache.txt"; then
  cmake -S fuzz -B "$BUILD_DIR" -DKW_WARNINGS_AS_ERRORS="$KW_WARNINGS_AS_ERRORS" >/dev/null
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_target <target> <seed corpus folder> [libFuzzer options ...]
run_target() {
  local target=$1 corpus=$2
  shift 2
  mkdir -p "$work/$target"
  cp "$corpus"/* "$work/$target"/
  echo "fuzz: $target for ${SECONDS_PER_TARGET}s"
  if ! ASAN_OPTIONS=detect_leaks=0 "$BUILD_DIR/$target" -max_total_time="$SECONDS_PER_TARGET" \
      -max_len=8192 "$@" -artifact_prefix="$BUILD_DIR/" "$work/$target" \
      >"$BUILD_DIR/$target.log" 2>&1; then
    tail -40 "$BUILD_DIR/$target.log"
    echo "fuzz: $target found a failure (input saved in $BUILD_DIR/)"
    exit 1
  fi
  echo "fuzz: $target passed ($(grep -o 'cov: [0-9]*' "$BUILD_DIR/$target.log" | tail -1))"
}

# Printer replies can be long: inputs up to 64 KB from the start, not grown slowly from
# a few bytes.
run_target fiscal_reply_fuzzer fuzz/corpus -max_len=65536 -len_control=0
run_target import_csv_fuzzer fuzz/corpus_import_csv
# Workbooks written by spreadsheet programs (LibreOffice, a Python writer).
run_target import_xls_fuzzer fuzz/corpus_import_xls -max_len=65536
# Seeded with the built-in templates; the reader refuses files over 1 MB itself.
run_target template_fuzzer data/templates -max_len=131072 -len_control=0
