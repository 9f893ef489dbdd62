#!/usr/bin/env bash
# The set-up run of a user who may not write the registry store's folder (as root, CI's
# user, the program runs as nobody): a warning box that says why, Enter, exit code 1, and
# the store as it was. A test that cannot run fails: it never skips.
# Usage: unprivileged-setup.sh <brenmoor>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_display open

# The build tree may sit where the other user cannot go: run a copy from a folder anyone reaches.
cp "$1" "$work/brenmoor"
chmod 0755 "$work/brenmoor"
printf 'REGEDIT4\n\n' >"$BRENMOOR_REGISTRY"
chmod 0644 "$BRENMOOR_REGISTRY"
cp "$BRENMOOR_REGISTRY" "$work/expected.reg"

if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || fail "setpriv is missing (util-linux)"
  id nobody >/dev/null 2>&1 || fail "there is no user nobody"
  chown -R nobody "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime"
  chmod 0755 "$work/stores"
  run=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups --)
  [ "$(timeout 30 "${run[@]}" id -u)" = "$(id -u nobody)" ] || fail "setpriv did not switch to nobody"
else
  chmod 0555 "$work/stores"
  run=()
fi
# Sanitizer builds read their suppressions from the source tree, which nobody may not reach.
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]+) ]] && [ -f "${BASH_REMATCH[1]}" ]; then
  cp "${BASH_REMATCH[1]}" "$work/lsan.supp"
  chmod 0644 "$work/lsan.supp"
  export LSAN_OPTIONS=${LSAN_OPTIONS/${BASH_REMATCH[1]}/$work/lsan.supp}
fi

timeout 60 "${run[@]}" "$work/brenmoor" &
pid=$!
box=$(wait_window Warning)
press "$box" Return
expect_exit "$pid" 1
cmp -s "$BRENMOOR_REGISTRY" "$work/expected.reg" || fail "the store changed"
[ "$(ls -A "$work/stores")" = "registry.reg" ] || fail "something was left in the store's folder: $(ls -A "$work/stores")"
echo "PASS: the set-up run of a user without rights warns and exits with 1"
