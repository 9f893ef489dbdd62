#!/usr/bin/env bash
# The window's high-resolution suite (app_highdpi) on the screens people use: X11 with Xft.dpi
# at 96, 120, 144 and 192 (as GNOME and KDE set it for a scale of 1, 1.25, 1.5 and 2), with a
# window manager drawing the title bars, and weston's headless compositor scaled by 2.
# Usage: highdpi.sh <app_highdpi>
set -euo pipefail
suite=$(realpath "$1")
source "$(dirname "$0")/../support/display.sh"
need_tools weston
failed=()

for setting in 96:1 120:1.25 144:1.5 192:2; do
  dpi=${setting%%:*}
  echo "== X11, Xft.dpi $dpi"
  # Large enough that a box at 2 needs no narrower lines than at 1. Each display stays until
  # the end, when display.sh ends them all.
  start_display --window-manager --dpi "$dpi" --size 2048x1536
  HIGHDPI_RATIO=${setting#*:} "$suite" || failed+=("X11 at Xft.dpi $dpi")
done

echo "== Wayland, scale 2"
# The headless back end has no keyboard, and Qt's input method crashes without one.
socket=brenmoor-highdpi
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --scale=2 --width=2048 --height=1536 \
  >"$work/weston.log" 2>&1 &
display_pids+=($!)
timeout 20 bash -c "until [ -S '$XDG_RUNTIME_DIR/$socket' ]; do sleep 0.05; done" ||
  fail "weston did not start: $(cat "$work/weston.log")"
env -u DISPLAY WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland QT_IM_MODULE=none HIGHDPI_RATIO=2 "$suite" ||
  failed+=("Wayland at scale 2")
[ ${#failed[@]} -eq 0 ] || fail "the suite failed on: $(IFS=,; echo "${failed[*]}")"
