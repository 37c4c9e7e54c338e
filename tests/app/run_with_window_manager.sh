#!/bin/sh
# Runs a test program on a fresh X server of 1024x768 pixels with a window manager, as a
# user's desktop has: xvfb-run starts Xvfb, openbox places and frames the windows, the
# program under test (the arguments) drives them. Pictures go where KW_SCREENSHOTS says.
# Exit code 77 (skipped) when the tools are missing, unless the run must be complete.
set -eu
for tool in xvfb-run openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    if [ "${KW_TEST_COMPLETE:-}" = 1 ]; then
      echo "$tool is not installed, but the test run requires it" >&2
      exit 1
    fi
    echo "$tool is not installed: skipped"
    exit 77
  fi
done
[ -n "${KW_SCREENSHOTS:-}" ] && mkdir -p "$KW_SCREENSHOTS"
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  openbox --sm-disable >/dev/null 2>&1 &
  manager=$!
  sleep 1
  status=0
  "$@" || status=$?
  kill "$manager" 2>/dev/null || true
  exit "$status"' run-test "$@"
