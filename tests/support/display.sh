# shellcheck shell=bash
# A home of its own and a virtual display, for the end-to-end tests, scripts/demo,
# scripts/screenshot and the start-up benchmark. Source it with bash: it makes $work (the
# scratch home, the stores in $work/stores), points HOME, the XDG folders and Brenmoor's
# stores into it, and removes it on exit with every process started here. Every wait and
# every program started here runs under a time limit.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/bootstrap installs it)"
  done
}

display_pids=()
display_cleanup() {
  local pid
  for pid in "${display_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  # A test may have left folders without write rights (as an ordinary user, nobody else
  # can be denied): give them back so that the scratch home goes.
  if [ -n "${work:-}" ]; then
    chmod -R u+rwX "$work" 2>/dev/null || true
    rm -rf "$work"
  fi
}
trap display_cleanup EXIT

work=$(mktemp -d /tmp/brenmoor-display.XXXXXX) || fail "cannot create a temporary folder"
chmod 0755 "$work"
mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime" "$work/stores"
chmod 0700 "$work/runtime"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime"
export BRENMOOR_REGISTRY="$work/stores/registry.reg" BRENMOOR_ENGINE_CONFIG="$work/stores/engine.cfg"
# ctest runs everything offscreen; these want the real X11 windows.
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER

# start_display [--window-manager] [--open] [--dpi N] [--size WxH]: starts Xvfb on a free
# display and sets DISPLAY. --window-manager also starts openbox on it (for focus and Alt+F4);
# without it there is no window manager, as the start-up benchmark measures. --open lets any
# local user connect (for a run as another user). --dpi sets Xft.dpi as GNOME and KDE do for a
# scaled screen (Qt scales by N/96), before the window manager starts; --size is the screen's
# (1024x768 by default).
start_display() {
  local access=() wm=false attempt xvfb dpi= size=1024x768
  while [ $# -gt 0 ]; do
    case $1 in
      --window-manager) wm=true ;;
      --open) access=(-ac) ;;
      --dpi)
        dpi=$2
        shift
        ;;
      --size)
        size=$2
        shift
        ;;
      *) fail "start_display: unknown option $1" ;;
    esac
    shift
  done
  need_tools Xvfb xprop
  $wm && need_tools openbox
  # A server that announced its number can still refuse every client (seen about once in
  # twenty runs of the suite, with other servers starting and ending beside it): such a
  # server is replaced, at most twice, and its log is kept for the failure message.
  for attempt in 1 2 3; do
    rm -f "$work/display"
    Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp -noreset "${access[@]}" 9>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    display_pids+=("$xvfb")
    timeout 20 bash -c "until [ -s '$work/display' ]; do sleep 0.05; done" ||
      fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
    if timeout 5 bash -c 'until xprop -root >/dev/null 2>&1; do sleep 0.05; done'; then
      break
    fi
    echo "Xvfb on $DISPLAY refused connections (attempt $attempt): $(cat "$work/xvfb.log")" >&2
    kill "$xvfb" 2>/dev/null || true
    [ "$attempt" -lt 3 ] || fail "no Xvfb accepted connections"
  done
  if [ -n "$dpi" ]; then
    xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi" ||
      fail "cannot set Xft.dpi on $DISPLAY"
  fi
  $wm || return 0
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  display_pids+=($!)
  timeout 20 bash -c 'until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.05; done' ||
    fail "openbox did not start: $(cat "$work/openbox.log")"
}

# Prints the id of the one visible window titled exactly $1, waiting for it.
wait_window() {
  local title=$1 id
  need_tools xdotool
  id=$(timeout 30 xdotool search --sync --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1) ||
    fail "no window titled \"$title\" appeared"
  [ -n "$id" ] || fail "no window titled \"$title\" appeared"
  [ "$(xdotool getwindowname "$id")" = "$title" ] || fail "the window is titled \"$(xdotool getwindowname "$id")\", not \"$title\""
  echo "$id"
}

# Gives window $1 the keyboard and types the keys that follow, as a user would.
press() {
  local id=$1
  shift
  need_tools xdotool
  timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || timeout 10 xdotool windowfocus --sync "$id" ||
    fail "cannot give the keyboard to window $id"
  timeout 10 xdotool key --clearmodifiers --delay 50 "$@" || fail "xdotool could not press $*"
}

# Waits for process $1 to end and checks its exit code against $2.
expect_exit() {
  local pid=$1 expected=$2 status=0
  wait "$pid" || status=$?
  [ "$status" -eq "$expected" ] || fail "the program ended with exit code $status, expected $expected"
}
