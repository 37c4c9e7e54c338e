#!/usr/bin/env bash
# Installs what is missing, builds Kwitolan and starts it on its embedded database.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
exec "${KW_BUILD_DIR:-build}/src/kwitolan" "$@"
