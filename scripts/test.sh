#!/usr/bin/env bash
# Sets everything up and runs every test. Tests that need a display run
# under an Xvfb started here and stopped on the way out.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh || exit 1

display=""
for n in $(seq 120 160); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    display=":$n"
    break
  fi
done
[ -n "$display" ] || { echo "No free X display number" >&2; exit 1; }

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
export DISPLAY="$display"

cd build
status=0
# Logic tests in parallel; tests on the display one at a time.
ctest --output-on-failure -j2 -LE display || status=1
ctest --output-on-failure -L display || status=1
exit $status
