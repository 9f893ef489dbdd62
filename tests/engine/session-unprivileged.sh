#!/usr/bin/env bash
# A save into a folder the user may not write (as root, the save runs as the user nobody;
# as anyone else, the folder is made read-only for its owner): the save fails with the
# file and the system's reason, and the old file stays as it was.
# Usage: session-unprivileged.sh SESSION_TOOL
set -euo pipefail
tool=$1
fail() { echo "FAILED: $*" >&2; exit 1; }

work=$(mktemp -d)
# The folder may have been made read-only: give the rights back before removing it.
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 0755 "$work"
# The build tree may sit where the other user cannot go: run a copy from a folder anyone reaches.
cp "$tool" "$work/session_tool"
chmod 0755 "$work/session_tool"
mkdir -m 0755 "$work/cfg"
config="$work/cfg/engine.cfg"

timeout 60 "$work/session_tool" "$config" KEEP >/dev/null || fail "could not write the fixture"
cp "$config" "$work/before.cfg"

source "$(dirname "$0")/../support/unprivileged.sh"
unprivileged_runner "$work"
if [ ${#run[@]} -eq 0 ]; then
    chmod 0555 "$work/cfg"
fi

set +e
out=$(cd "$work" && HOME="$work" timeout 60 "${run[@]}" "$work/session_tool" "$config" NEWALIAS 2>&1)
rc=$?
set -e
echo "$out"
[ "$rc" -eq 1 ] || fail "expected the save to fail with exit code 1, got $rc"
case "$out" in *"$config"*) ;; *) fail "the message does not name the file" ;; esac
case "$out" in *"Permission denied"*) ;; *) fail "the message does not give the system's reason" ;; esac
cmp -s "$config" "$work/before.cfg" || fail "the configuration file changed"
[ -z "$(find "$work/cfg" -mindepth 1 ! -name engine.cfg)" ] || fail "files were left in the folder"
echo "1 passed, 0 failed"
