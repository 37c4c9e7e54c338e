# Sourced by test.sh: a private CUPS scheduler for the printing tests, with its own
# configuration and spool folders, listening on 127.0.0.1 on a free port, with one queue
# "kwitolan-test" that writes every job to a file. Stopped again by cups_spooler_stop.
# Exports KW_TEST_CUPS_SERVER (host:port), KW_TEST_CUPS_PRINTER and KW_TEST_CUPS_OUTPUT
# (the file the queue writes) for the tests.

cups_free_port() {
  python3 - <<'PY' 2>/dev/null || echo 56631
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

cups_spooler_start() {
  local dir port cupsd
  cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
  if [ ! -x "$cupsd" ] || ! command -v lpadmin >/dev/null; then
    echo "CUPS not found (packages cups-daemon, cups-client); the printing tests need it" >&2
    return 1
  fi
  dir=$(mktemp -d /tmp/kw-cups-test-XXXXXX)
  chmod 755 "$dir"
  mkdir -p "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out" "$dir/ppd"
  # The scheduler hands spooled files to the lp user where it drops privileges.
  chmod 1777 "$dir/out" "$dir/spool/tmp"
  # The queue's only filter copies the PDF a program sends to the queue's file, as the
  # spooled output a printer would receive.
  cat >"$dir/kwitolan-test-copy" <<'FILTER'
#!/bin/sh
exec cat "${6:--}"
FILTER
  chmod 755 "$dir/kwitolan-test-copy"
  cat >"$dir/kwitolan-test.ppd" <<PPD
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KWTEST.PPD"
*Manufacturer: "Kwitolan"
*Product: "(Kwitolan test)"
*ModelName: "Kwitolan test PDF file"
*ShortNickName: "Kwitolan test PDF file"
*NickName: "Kwitolan test PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 $dir/kwitolan-test-copy"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*OpenUI *Duplex/Duplex: PickOne
*OrderDependency: 10 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
PPD
  port=$(cups_free_port)
  cat >"$dir/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
MaxLogSize 0
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow from 127.0.0.1
  </Limit>
</Policy>
CONF
  cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
Sandboxing Relaxed
CONF
  "$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  CUPS_TEST_PID=$!
  CUPS_TEST_DIR=$dir
  export KW_TEST_CUPS_SERVER=127.0.0.1:$port
  local i
  for i in $(seq 1 50); do
    lpstat -h "$KW_TEST_CUPS_SERVER" -r >/dev/null 2>&1 && break
    sleep 0.2
  done
  if ! lpadmin -h "$KW_TEST_CUPS_SERVER" -p kwitolan-test -E -v "file://$dir/out/job.pdf" \
      -P "$dir/kwitolan-test.ppd" \
      >"$dir/log/lpadmin.out" 2>&1; then
    cat "$dir/log/lpadmin.out" "$dir/log/error_log" "$dir/log/cupsd.out" >&2 2>/dev/null
    cups_spooler_stop
    return 1
  fi
  export KW_TEST_CUPS_PRINTER=kwitolan-test KW_TEST_CUPS_OUTPUT=$dir/out/job.pdf
  echo "CUPS test scheduler on port $port"
}

cups_spooler_stop() {
  if [ -n "${CUPS_TEST_PID:-}" ]; then
    kill "$CUPS_TEST_PID" 2>/dev/null || true
    wait "$CUPS_TEST_PID" 2>/dev/null || true
    CUPS_TEST_PID=
  fi
  if [ -n "${CUPS_TEST_DIR:-}" ]; then
    rm -rf "$CUPS_TEST_DIR"
    CUPS_TEST_DIR=
  fi
}
