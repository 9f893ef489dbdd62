# shellcheck shell=bash
# Reading the program's windows as a screen reader does, on the accessibility bus. Source it
# with bash before display.sh, with the script's own arguments in place: the script is started
# again in a D-Bus session of its own, so that the one program called Brenmoor on the bus is
# the one it started. After start_display, start_accessibility_bus starts the bus there and
# turns Qt's accessibility on for the programs started after it.

if [ -z "${BRENMOOR_A11Y_SESSION:-}" ]; then
  command -v dbus-run-session >/dev/null || {
    echo "FAIL: dbus-run-session is missing (scripts/bootstrap installs it)" >&2
    exit 1
  }
  BRENMOOR_A11Y_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

start_accessibility_bus() {
  local launcher=/usr/libexec/at-spi-bus-launcher
  [ -x "$launcher" ] || fail "$launcher is missing (scripts/bootstrap installs at-spi2-core)"
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "pyatspi is missing (scripts/bootstrap installs python3-pyatspi)"
  "$launcher" --launch-immediately >"$work/at-spi.log" 2>&1 &
  display_pids+=($!)
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# box_text TITLE: the text of the program's box titled TITLE, as the box shows it.
box_text() {
  timeout 40 /usr/bin/python3 - "$1" <<'PY' || fail "no box titled \"$1\" on the accessibility bus"
import sys, time
import pyatspi

def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)

deadline = time.time() + 30
while time.time() < deadline:
    desktop = pyatspi.Registry.getDesktop(0)
    for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
        if app is None or app.name != "Brenmoor":
            continue
        for box in (app.getChildAtIndex(i) for i in range(app.childCount)):
            if box is not None and box.name == sys.argv[1]:
                # The box's labels: its icon has no text, its message does.
                texts = [n.name for n in walk(box) if n.getRoleName() == "label" and n.name]
                if texts:
                    print("\n".join(texts))
                    sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
PY
}
