#!/usr/bin/env bash
# On a display without a window manager, the window does not ask for its frame (no one would
# answer, and it would wait for the answer before it shows): it opens, and Alt+C closes it
# with exit code 0.
# Usage: no-window-manager.sh <brenmoor> <frame_request_watch>
set -euo pipefail
source "$(dirname "$0")/../../support/display.sh"
exe=$(realpath "$1")
watch=$(realpath "$2")
start_display

"$watch" >"$work/requests" &
watcher=$!
timeout 10 bash -c "until grep -q ready '$work/requests'; do sleep 0.05; done" || fail "the watcher did not start"
timeout 60 "$exe" "$work/shop.gdb" &
pid=$!
window=$(wait_window Brenmoor)
press "$window" alt+c
expect_exit "$pid" 0
kill "$watcher"
! grep -q request "$work/requests" || fail "the window asked a window manager that is not there for its frame"
echo "PASS: no frame asked for without a window manager"
