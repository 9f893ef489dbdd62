#!/usr/bin/env bash
# The window's QtTest suite once more on a real Wayland compositor: weston with its headless
# back end, in a runtime folder of its own. The headless back end has no keyboard, and Qt's
# input method crashes without one, hence QT_IM_MODULE=none.
# Usage: tfmain-wayland.sh <app_tfmain>
set -euo pipefail
suite=$(realpath "$1")
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v weston >/dev/null || fail "weston is missing (scripts/bootstrap installs it)"

runtime=$(mktemp -d /tmp/brenmoor-wayland.XXXXXX) || fail "cannot create a temporary folder"
chmod 0700 "$runtime"
weston_pid=
cleanup() {
  [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$runtime
socket=brenmoor-wayland
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
timeout 20 bash -c "until [ -S '$runtime/$socket' ]; do kill -0 $weston_pid 2>/dev/null || exit 1; sleep 0.05; done" ||
  fail "weston did not start: $(cat "$runtime/weston.log")"

export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland QT_IM_MODULE=none
unset DISPLAY
"$suite"
