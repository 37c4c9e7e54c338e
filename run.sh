#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests) and starts it; arguments
# go to the program (./run.sh --help lists them).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh kwitolan
exec "${KW_BUILD_DIR:-build}/src/kwitolan" "$@"
