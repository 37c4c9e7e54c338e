#!/usr/bin/env bash
# Installs what is missing, builds Kwitolan and runs every test, the PostgreSQL ones
# against a private server cluster and the printing ones against a private CUPS
# scheduler, both started here and stopped at the end.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
scripts/fuzz.sh
BUILD_DIR=${KW_BUILD_DIR:-build}

source scripts/pg-test-cluster.sh
pg_cluster_start "$PWD/$BUILD_DIR/pg-test"
source scripts/cups-test-spooler.sh
trap 'cups_spooler_stop; pg_cluster_stop' EXIT
cups_spooler_start
# Every tool and the server are there now: a test that cannot reach them fails.
export KW_TEST_COMPLETE=1

ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600 "$@"
