#!/usr/bin/env bash
# The window as a screen reader finds it on the accessibility bus: each edit and drop-down
# labelled by the label above it (an edit named by it), the picture described, and the
# path label named by the shortened text it shows with the full path as its description.
# Runs in a session bus of its own with the accessibility bus started in it, and reads the
# tree with Debian's pyatspi.
# Usage: accessibility.sh <brenmoor>
set -euo pipefail
source "$(dirname "$0")/../../support/accessibility.sh"
source "$(dirname "$0")/../../support/display.sh"
exe=$(realpath "$1")
start_display --window-manager
start_accessibility_bus
db="$work/archive/2001/sales/east/region/shop.gdb"
timeout 60 "$exe" "$db" &
pid=$!
display_pids+=("$pid")
window=$(wait_window Brenmoor)

timeout 40 /usr/bin/python3 - "$db" <<'PY' || fail "the accessibility tree is not as expected"
import sys, time
import pyatspi

db = sys.argv[1]
app = None
deadline = time.time() + 30
while app is None and time.time() < deadline:
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        candidate = desktop.getChildAtIndex(i)
        # The session bus is this test's own: the one program called Brenmoor is ours.
        if candidate is not None and candidate.name == "Brenmoor":
            app = candidate
    time.sleep(0.1)
if app is None:
    sys.exit("FAIL: the program did not appear on the accessibility bus")

def walk(node):
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i))

nodes = list(walk(app))
failures = []

def one(role, name):
    found = [n for n in nodes if n.getRoleName() == role and n.name == name]
    if len(found) != 1:
        failures.append(f"{len(found)} {role} objects named {name!r}, expected one")
        return None
    return found[0]

def targets(node, relation):
    return [r.getTarget(i) for r in node.getRelationSet() if r.getRelationType() == relation
            for i in range(r.getNTargets())]

def same(a, b):
    return a.path == b.path

# The edits are named by their labels; a drop-down is named by its current item.
for label_text, role, control_name in [
    ("Alias Name:", "text", "Alias Name:"),
    ("SQLPASSTHRU MODE:", "combo box", "SHARED NOAUTOCOMMIT"),
    ("SQLQRYMODE:", "combo box", "SERVER"),
    ("USER NAME:", "text", "USER NAME:"),
]:
    label, control = one("label", label_text), one(role, control_name)
    if label is None or control is None:
        continue
    if not any(same(t, label) for t in targets(control, pyatspi.RELATION_LABELLED_BY)):
        failures.append(f"the {role} {control_name!r} is not labelled by {label_text!r}")
    if not any(same(t, control) for t in targets(label, pyatspi.RELATION_LABEL_FOR)):
        failures.append(f"the label {label_text!r} is no label for the {role} {control_name!r}")

paths = [n for n in nodes if n.getRoleName() == "label" and n.description == db]
if len(paths) != 1:
    failures.append(f"{len(paths)} labels carry the full path {db!r} as their description, expected one")
elif not (paths[0].name.startswith("/.../") and paths[0].name.endswith("/shop.gdb")):
    failures.append(f"the path label is named {paths[0].name!r}, not by the shortened path it shows")

if not [n for n in nodes if n.getRoleName() == "image" and n.description]:
    failures.append("the picture has no description")

for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
press "$window" alt+c
expect_exit "$pid" 0
echo "PASS: labels, descriptions and the path read on the accessibility bus"
