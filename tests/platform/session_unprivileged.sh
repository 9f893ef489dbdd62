#!/bin/sh
# A save into a folder the user may not write, as a real unprivileged user: the save
# fails with the file and the system's reason, and the old file stays as it was.
# Usage: session_unprivileged.sh SESSION_TOOL
set -eu
tool=$1
fail() { echo "FAILED: $*" >&2; exit 1; }

command -v setpriv >/dev/null || fail "setpriv is not installed; this test cannot run"
[ "$(id -u)" = 0 ] || fail "must run as root to switch to the user nobody"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
cp "$tool" "$work/session_tool"
chmod 0755 "$work/session_tool"
mkdir -m 0755 "$work/cfg"
config="$work/cfg/engine.cfg"

timeout 60 "$work/session_tool" "$config" KEEP >/dev/null || fail "could not write the fixture as root"
cp "$config" "$work/before.cfg"

set +e
out=$(cd "$work" && HOME="$work" timeout 60 setpriv --reuid=nobody --regid=nogroup --clear-groups \
    "$work/session_tool" "$config" NEWALIAS 2>&1)
rc=$?
set -e
echo "$out"
[ "$rc" -eq 1 ] || fail "expected the save to fail with exit code 1, got $rc"
case "$out" in *"$config"*) ;; *) fail "the message does not name the file" ;; esac
case "$out" in *"Permission denied"*) ;; *) fail "the message does not give the system's reason" ;; esac
cmp -s "$config" "$work/before.cfg" || fail "the configuration file changed"
[ -z "$(find "$work/cfg" -mindepth 1 ! -name engine.cfg)" ] || fail "files were left in the folder"
echo "1 passed, 0 failed"
