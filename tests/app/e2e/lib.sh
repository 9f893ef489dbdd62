# Shared by the end-to-end scripts: a virtual display with a window manager, a home of
# its own, and waits that always end. Source it; it sets $work and cleans up on exit.
# Every wait and every program started here runs under a time limit.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

e2e_pids=()
e2e_cleanup() {
  local pid
  for pid in "${e2e_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  [ -n "${work:-}" ] && rm -rf "$work"
}
trap e2e_cleanup EXIT

for tool in Xvfb xdotool openbox xprop; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/bootstrap installs it)"
done

work=$(mktemp -d /tmp/brenmoor-e2e.XXXXXX) || fail "cannot create a temporary folder"
chmod 0755 "$work"
mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime" "$work/stores"
chmod 0700 "$work/runtime"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime"
export BRENMOOR_REGISTRY="$work/stores/registry.reg" BRENMOOR_ENGINE_CONFIG="$work/stores/engine.cfg"
# ctest runs everything offscreen; these tests want the real X11 windows.
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER

# Starts Xvfb on a free display and openbox on it; sets DISPLAY. With "open", any local
# user may connect (for a run as another user).
start_display() {
  local access=() attempt xvfb
  [ "${1:-}" = open ] && access=(-ac)
  # A server that announced its number can still refuse every client (seen about once in
  # twenty runs of the suite, with other servers starting and ending beside it): such a
  # server is replaced, at most twice, and its log is kept for the failure message.
  for attempt in 1 2 3; do
    rm -f "$work/display"
    Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset "${access[@]}" 9>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    e2e_pids+=("$xvfb")
    timeout 20 bash -c "until [ -s '$work/display' ]; do sleep 0.05; done" ||
      fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
    if timeout 5 bash -c 'until xprop -root _NET_SUPPORTED >/dev/null 2>&1; do sleep 0.05; done'; then
      break
    fi
    echo "Xvfb on $DISPLAY refused connections (attempt $attempt): $(cat "$work/xvfb.log")" >&2
    kill "$xvfb" 2>/dev/null || true
    [ "$attempt" -lt 3 ] || fail "no Xvfb accepted connections"
  done
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  e2e_pids+=($!)
  timeout 20 bash -c 'until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.05; done' ||
    fail "openbox did not start: $(cat "$work/openbox.log")"
}

# Prints the id of the one visible window titled exactly $1, waiting for it.
wait_window() {
  local title=$1 id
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
