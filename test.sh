#!/usr/bin/env bash
# Installs what is missing, checks the layout of the C++ files, builds Kwitolan and runs
# every test, the PostgreSQL ones against a private server cluster and the printing ones
# against a private CUPS scheduler, both started here and stopped at the end.
# The whole suite runs under Polish, as the users' desktops do; the tests of numbers,
# amounts and dates (CTest label "locales") run again under German (decimal comma, dot
# grouping) and under C. Arguments are passed to every ctest run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/check-format.sh
# KW_WARNINGS_AS_ERRORS=ON ./test.sh makes every compiler warning fail the build and the
# fuzz build; CI (.ci/run) runs it so. Off by default, like users' builds, so a newer
# compiler's new warning does not stop them.
export KW_WARNINGS_AS_ERRORS=${KW_WARNINGS_AS_ERRORS:-OFF}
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

# Runs ctest with LANG and LC_ALL set to the locale $1; LANGUAGE would override the
# messages' language of LANG, so it goes.
ctest_under() {
  local locale=$1
  shift
  echo "=== Tests under $locale ==="
  env -u LANGUAGE LANG="$locale" LC_ALL="$locale" \
    ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600 "$@"
}

status=0
ctest_under pl_PL.UTF-8 "$@" || status=1
for locale in de_DE.UTF-8 C; do
  ctest_under "$locale" -L locales "$@" || status=1
done
exit $status
