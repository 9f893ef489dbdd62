#!/usr/bin/env bash
# The set-up run of a user who may not write the registry store's folder (as root, CI's
# user, the program runs as nobody; as anyone else, as that user with the folder made
# read-only): a warning box that says why, Enter, exit code 1, and the store as it was. A
# test that cannot run fails: it never skips.
# Usage: unprivileged-setup.sh <brenmoor>
set -euo pipefail
source "$(dirname "$0")/../../support/display.sh"
start_display --window-manager --open

# The build tree may sit where the other user cannot go: run a copy from a folder anyone reaches.
cp "$1" "$work/brenmoor"
chmod 0755 "$work/brenmoor"
printf 'REGEDIT4\n\n' >"$BRENMOOR_REGISTRY"
chmod 0644 "$BRENMOOR_REGISTRY"
cp "$BRENMOOR_REGISTRY" "$work/expected.reg"

source "$(dirname "$0")/../../support/unprivileged.sh"
unprivileged_runner "$work"
if [ ${#run[@]} -gt 0 ]; then
  chown -R nobody "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime"
  chmod 0755 "$work/stores"
else
  chmod 0555 "$work/stores"
fi

timeout 60 "${run[@]}" "$work/brenmoor" &
pid=$!
box=$(wait_window Warning)
press "$box" Return
expect_exit "$pid" 1
cmp -s "$BRENMOOR_REGISTRY" "$work/expected.reg" || fail "the store changed"
[ "$(ls -A "$work/stores")" = "registry.reg" ] || fail "something was left in the store's folder: $(ls -A "$work/stores")"
echo "PASS: the set-up run of a user without rights warns and exits with 1"
