#!/usr/bin/env bash
# On X11 with a window manager, the window and a message box each appear with the centre
# of their frame (title bar and borders included) on the centre of the screen, within a
# pixel, on a screen of 96 dpi and on ones that Qt scales by 1.5 and 2. The window opens in
# its own face at its designed client size, 314 x 322 times that scale (in another face the
# layout would follow that face's text height). A window manager still starting when the
# window asks for its frame (stopped for a second here) answers late but is waited for.
# Usage: centred-frame.sh <brenmoor>
set -euo pipefail
source "$(dirname "$0")/../../support/display.sh"
exe=$(realpath "$1")
need_tools xwininfo

# The window manager's frame around client window $1: its ancestor just below the root.
frame_of() {
  local id=$1 parent root
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  while parent=$(xwininfo -tree -id "$id" | awk '/Parent window id:/ {print $4}') && [ "$parent" != "$root" ]; do
    id=$parent
  done
  echo "$id"
}

# Checks that the frame of window $1 (named $2 in messages) is centred on the screen.
check_centred() {
  local id=$1 what=$2 info x y w h sw sh
  info=$(xwininfo -id "$(frame_of "$id")")
  x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  h=$(awk '/Height:/ {print $2}' <<<"$info")
  read -r sw sh < <(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
  # Twice the centres, to stay in whole numbers.
  local dx=$((2 * x + w - sw)) dy=$((2 * y + h - sh))
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] ||
    fail "the $what's frame ${w}x${h} at $x,$y is not centred on the ${sw}x${sh} screen"
  # A frame is there: the window manager's title bar makes it taller than the client area.
  local client
  client=$(xwininfo -id "$id" | awk '/Height:/ {print $2}')
  [ "$h" -gt "$client" ] || fail "the $what has no frame (${h} px high, client ${client} px)"
}

# Checks that window $1, at $2 dpi, has the client size $3 (WxH) and that its process has
# loaded $4, the file of the window's own face: "MS Sans Serif" at 96 dpi, Tahoma on a scaled
# screen.
check_face_and_size() {
  local id=$1 dpi=$2 size=$3 face=$4 info w h program
  info=$(xwininfo -id "$id")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  h=$(awk '/Height:/ {print $2}' <<<"$info")
  [ "${w}x${h}" = "$size" ] || fail "at $dpi dpi the window's client area is ${w}x${h}, expected $size"
  # The program itself, not the timeout that started it.
  program=$(xdotool getwindowpid "$id")
  grep -q "/usr/share/wine/fonts/$face\$" "/proc/$program/maps" ||
    fail "at $dpi dpi the window is not in its own face: $face is not loaded"
}

# A window manager that answers late, as on a busy machine: the window waits for the frame
# it will get instead of being centred without it.
start_display --window-manager --size 2048x1536
wm=${display_pids[-1]} # the last process start_display started
kill -STOP "$wm"
timeout 60 "$exe" "$work/shop.gdb" &
pid=$!
sleep 1
kill -CONT "$wm"
window=$(wait_window Brenmoor)
check_centred "$window" "window with a late window manager"
press "$window" alt+c
expect_exit "$pid" 0

for setting in 96:314x322:ms_sans_serif.ttf 144:471x483:tahoma.ttf 192:628x644:tahoma.ttf; do
  IFS=: read -r dpi size face <<<"$setting"
  start_display --window-manager --dpi "$dpi" --size 2048x1536
  timeout 60 "$exe" "$work/shop.gdb" &
  pid=$!
  window=$(wait_window Brenmoor)
  check_centred "$window" "window at $dpi dpi"
  check_face_and_size "$window" "$dpi" "$size" "$face"
  press "$window" alt+c
  expect_exit "$pid" 0

  # The set-up run's box.
  timeout 60 "$exe" &
  pid=$!
  box=$(wait_window Information)
  check_centred "$box" "message box at $dpi dpi"
  press "$box" Return
  expect_exit "$pid" 0
done
echo "PASS: the window and the message box are centred with their frames, the window at its size in its face"
