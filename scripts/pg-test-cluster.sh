# Sourced by test.sh: a private PostgreSQL cluster for the tests, with its own data
# directory and a free port, stopped again by pg_cluster_stop.
# Exports KW_TEST_PG_HOST, KW_TEST_PG_PORT, KW_TEST_PG_USER for the tests. The server
# takes TLS connections with a certificate for 127.0.0.1 signed by a test CA made here;
# KW_TEST_PG_SSL_CA names that CA's certificate and KW_TEST_PG_SSL_WRONG_CA an unrelated
# one, for the tests of the SSL modes.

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

# A test CA, a server certificate for 127.0.0.1 signed by it, and an unrelated CA, in $1.
pg_make_certificates() {
  local ssl=$1 ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
  mkdir -p "$ssl"
  openssl req -x509 "${ec[@]}" -days 3 -subj "/CN=Kwitolan test CA" \
    -keyout "$ssl/ca.key" -out "$ssl/ca.crt" &&
  openssl req -x509 "${ec[@]}" -days 3 -subj "/CN=Obcy CA" \
    -keyout "$ssl/wrong-ca.key" -out "$ssl/wrong-ca.crt" &&
  openssl req "${ec[@]}" -subj "/CN=127.0.0.1" -keyout "$ssl/server.key" -out "$ssl/server.csr" &&
  printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >"$ssl/server.ext" &&
  openssl x509 -req -in "$ssl/server.csr" -CA "$ssl/ca.crt" -CAkey "$ssl/ca.key" -set_serial 2 \
    -days 3 -extfile "$ssl/server.ext" -out "$ssl/server.crt" &&
  chmod 600 "$ssl/server.key"
}

# $1: the folder for the cluster; $2 "durable" keeps fsync on (every commit reaches the
# disk, as on a real server), otherwise it is off to spare the tests the disk's waits.
pg_cluster_start() {
  local dir=$1 fsync=off bin run_as=()
  [ "${2:-}" = durable ] && fsync=on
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
  pg_make_certificates "$dir/ssl" >"$dir/openssl.log" 2>&1 || { cat "$dir/openssl.log" >&2; return 1; }
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres:postgres "$dir/ssl"; fi
  KW_TEST_PG_PORT=$(pg_free_port)
  local tls="-c ssl=on -c ssl_cert_file=$dir/ssl/server.crt -c ssl_key_file=$dir/ssl/server.key"
  "${run_as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-p $KW_TEST_PG_PORT -k $dir -c listen_addresses=127.0.0.1 -c fsync=$fsync $tls" start >/dev/null \
    || { cat "$dir/server.log" >&2; return 1; }
  PG_BIN=$bin
  KW_TEST_PG_SSL_CA=$dir/ssl/ca.crt KW_TEST_PG_SSL_WRONG_CA=$dir/ssl/wrong-ca.crt
  export KW_TEST_PG_HOST=127.0.0.1 KW_TEST_PG_PORT KW_TEST_PG_USER=postgres
  export KW_TEST_PG_SSL_CA KW_TEST_PG_SSL_WRONG_CA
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
