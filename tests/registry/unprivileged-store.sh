#!/usr/bin/env bash
# Runs the store's write paths as a user without rights on the store's folder and checks
# that they are refused and that nothing changed on disk. As root (CI) the probe runs as
# nobody; as anyone else it runs as that user, who then owns nothing in the folder either
# way. A test that cannot run fails: it never skips.
# Usage: unprivileged-store.sh <probe binary>
set -euo pipefail
probe=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x "$probe" ] || fail "no probe binary at $probe"
work=$(mktemp -d /tmp/brenmoor-unpriv.XXXXXX) || fail "cannot create a temporary folder"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
# The build tree may sit where the other user cannot go: run a copy from a folder anyone reaches.
chmod 0755 "$work"
cp "$probe" "$work/probe"
chmod 0755 "$work/probe"
mkdir "$work/store"
printf 'REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.gdb]\n@="InterBase Database File"\n\n' > "$work/store/registry.reg"
chmod 0644 "$work/store/registry.reg"
cp "$work/store/registry.reg" "$work/expected.reg"

source "$(dirname "$0")/../support/unprivileged.sh"
unprivileged_runner "$work"
if [ ${#run[@]} -gt 0 ]; then
  chmod 0755 "$work/store"
else
  chmod 0555 "$work/store"
fi

listing_before=$(ls -la "$work/store" | tail -n +2 | awk '{print $1, $3, $5, $9}')
for target in "$work/store/registry.reg" "$work/store/missing/registry.reg"; do
  echo "== probe against $target"
  status=0
  timeout 60 "${run[@]}" "$work/probe" "$target" || status=$?
  [ "$status" -eq 0 ] || fail "the probe exited with $status against $target"
done
cmp "$work/store/registry.reg" "$work/expected.reg" || fail "the store file changed"
listing_after=$(ls -la "$work/store" | tail -n +2 | awk '{print $1, $3, $5, $9}')
[ "$listing_before" = "$listing_after" ] || fail "the store folder changed: $listing_after"
echo "PASS: every write was refused and nothing changed"
