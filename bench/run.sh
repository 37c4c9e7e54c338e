#!/usr/bin/env bash
# Runs the benchmarks on a generated database of N documents, N clients and N/10 goods
# (KW_BENCH_DOCUMENTS, 100 000 by default) and prints every figure beside its baseline
# measured in the same run, then one machine-readable line per figure:
#   BENCH <name> <value> <unit> <baseline-value> <ratio>     ("-" where none)
# The program's side and the baseline's side are measured alike: whole process against
# whole process, or in-process against a command-line tool on the same file, both warm.
set -euo pipefail
cd "$(dirname "$0")/.."
N=${KW_BENCH_DOCUMENTS:-100000}
RUNS=${KW_BENCH_RUNS:-5}
B=${KW_BUILD_DIR:-build}

scripts/install-deps.sh
# Baselines: the sqlite3 command line and headless Chromium.
for p in sqlite3 chromium; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "$p" >/dev/null ||
      echo "bench: $p could not be installed; its baseline is left out"
  fi
done
# The program and the benchmark programs this script runs, nothing else (the tests are
# not needed here).
BENCHES=(bench_generate bench_register bench_header_click bench_numbering bench_search
  bench_bill_pdf bench_import bench_statements bench_ini bench_bill_save)
scripts/build.sh kwitolan "${BENCHES[@]}" >/dev/null

work=$(mktemp -d)
source scripts/pg-test-cluster.sh
trap 'pg_cluster_stop; rm -rf "$work"' EXIT
echo "generating $N documents, clients and goods (and a register a tenth that size)..."
bill=$("$B/bench/bench_generate" "$work/baza.sqlite" "$N")
"$B/bench/bench_generate" "$work/small.sqlite" $((N / 10 > 0 ? N / 10 : 1)) >/dev/null

# Median wall time (ms) and largest resident set (MB) of RUNS runs of a command.
measure() {
  python3 - "$RUNS" "$@" <<'PY'
import resource, statistics, subprocess, sys, time
runs, cmd = int(sys.argv[1]), sys.argv[2:]
subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)  # warm-up
times = []
for _ in range(runs):
    t = time.perf_counter()
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    times.append((time.perf_counter() - t) * 1000)
    if r.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), r.stderr.decode()))
rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print("%.1f %.1f" % (statistics.median(times), rss))
PY
}

echo
"$B/bench/bench_register" "$work/baza.sqlite"
QT_QPA_PLATFORM=offscreen "$B/bench/bench_header_click" "$work/baza.sqlite"
"$B/bench/bench_numbering" "$work/baza.sqlite" "$work/small.sqlite"
# The register on a private PostgreSQL server against psql on the same rows. The server
# is stopped while the whole-program figures run and started again for the bill save.
if pg_cluster_start "$work/pg" >/dev/null; then
  "$B/bench/bench_register" --pg "$N"
  pg_cluster_stop
  unset PG_BIN KW_TEST_PG_PORT
else
  echo "register on PostgreSQL: no server could be started, left out"
fi

echo
export KWITOLAN_DATA_DIR=$work QT_QPA_PLATFORM=offscreen
# The register shows the widest period, so the program starts with every generated
# document listed (the default period, the current year, would show none of them).
printf '[Frachunek]\nVDDataSelect1_index=9\n' >"$work/ustawienia.ini"
read -r start rss < <(measure "$B/src/kwitolan" --exit-after-show)
echo "start-up: whole program to its shown register (file cache warm): $start ms, largest RSS $rss MB"
echo "BENCH cold_start_100k $start ms - -"
echo "BENCH rss_at_start_100k $rss MB - -"
# The same start, then the register re-sorted by client name, value and number as three
# header clicks would (a start-up option kept for this measurement).
read -r _ sorted < <(measure "$B/src/kwitolan" --exit-after-show --sort-after-show 1,3,0)
echo "start-up and three sorts: largest RSS $sorted MB"
echo "BENCH rss_after_sorts_100k $sorted MB - -"

echo
read -r pdf _ < <(measure "$B/src/kwitolan" --export-pdf "$bill" "$work/bill.pdf")
"$B/src/kwitolan" --export-html "$bill" "$work/bill.html"
chromium=$(command -v chromium || command -v chromium-browser || true)
if [ -n "$chromium" ]; then
  read -r chrome _ < <(measure "$chromium" --headless --no-sandbox --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/chromium" --no-pdf-header-footer --print-to-pdf="$work/chromium.pdf" \
    "file://$work/bill.html")
  echo "bill PDF: 100-line bill, whole program $pdf ms; headless Chromium on its HTML $chrome ms"
  python3 -c "print('BENCH bill_pdf_100_lines %s ms %s %.4f' % ('$pdf', '$chrome', $pdf / $chrome))"
else
  echo "bill PDF: 100-line bill, whole program $pdf ms; Chromium missing, no baseline"
  echo "BENCH bill_pdf_100_lines $pdf ms - -"
fi

echo
"$B/bench/bench_search"
"$B/bench/bench_bill_pdf" 5
"$B/bench/bench_import"
# The sales register: its first page in the preview beside its whole layout, the
# preview's largest memory, then the whole layout and the PDF.
"$B/bench/bench_statements"
"$B/bench/bench_ini"
# The bill save on a server that waits for the disk at every commit, as a real one does.
pg_cluster_start "$work/pg-save" durable >/dev/null ||
  echo "bill save on PostgreSQL: no server could be started, left out"
"$B/bench/bench_bill_save"
