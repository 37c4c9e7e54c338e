# Sourced by test.sh: a private PostgreSQL cluster for the tests, with its own data
# directory and a free port, stopped again by pg_cluster_stop.
# Exports KW_TEST_PG_HOST, KW_TEST_PG_PORT, KW_TEST_PG_USER for the tests.

pg_bindir() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  echo "$d"
}

pg_free_port() {
  python3 - <<'PY' 2>/dev/null || echo 55432
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

pg_cluster_start() {
  local dir=$1 bin run_as=()
  bin=$(pg_bindir)
  if [ -z "$bin" ]; then
    echo "PostgreSQL server binaries not found (package postgresql); the tests need them" >&2
    return 1
  fi
  # The server refuses to run as root: run it as the postgres system user then, in a
  # folder that user can reach whatever the permissions of the checkout's parents.
  if [ "$(id -u)" -eq 0 ]; then
    dir=$(mktemp -d /tmp/kw-pg-test-XXXXXX)
    chown postgres:postgres "$dir"
    run_as=(runuser -u postgres --)
    PG_REMOVE_DIR=1
  else
    rm -rf "$dir"
    mkdir -p "$dir"
  fi
  PG_TEST_DIR=$dir
  PG_RUN_AS=("${run_as[@]}")
  "${run_as[@]}" "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; return 1; }
  KW_TEST_PG_PORT=$(pg_free_port)
  "${run_as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-p $KW_TEST_PG_PORT -k $dir -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null \
    || { cat "$dir/server.log" >&2; return 1; }
  PG_BIN=$bin
  export KW_TEST_PG_HOST=127.0.0.1 KW_TEST_PG_PORT KW_TEST_PG_USER=postgres
  echo "PostgreSQL test cluster on port $KW_TEST_PG_PORT"
}

pg_cluster_stop() {
  if [ -n "${PG_BIN:-}" ] && [ -n "${PG_TEST_DIR:-}" ]; then
    "${PG_RUN_AS[@]}" "$PG_BIN/pg_ctl" -D "$PG_TEST_DIR/data" -m fast stop >/dev/null 2>&1 || true
    if [ -n "${PG_REMOVE_DIR:-}" ]; then
      rm -rf "$PG_TEST_DIR"
    fi
  fi
}
