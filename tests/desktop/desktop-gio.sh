#!/usr/bin/env bash
# End to end with the desktop's own tools: after a set-up sync, GIO knows our type for a
# .gdb file, names our desktop entry as its default, and opening a file with a hard name
# starts the registered program with exactly that path as its first argument.
#   desktop-gio.sh SYNC_TOOL
set -euo pipefail
helper=$1

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in gio update-mime-database update-desktop-database desktop-file-validate; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/bootstrap installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
export XDG_DATA_DIRS="$XDG_DATA_HOME:/usr/share" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
unset DBUS_SESSION_BUS_ADDRESS

# A stand-in for the program, in a folder whose name needs every kind of quoting; it
# records its arguments, one per line with a count first.
bindir="$work/bin \$dir 'q' \"dq\" back\\slash 50% é"
mkdir -p "$bindir"
program="$bindir/brenmoor"
export RECORD="$work/record"
cat > "$program" <<'STANDIN'
#!/bin/sh
{ echo "$#"; for a in "$@"; do printf '%s\n' "$a"; done; } > "$RECORD.tmp" && mv "$RECORD.tmp" "$RECORD"
STANDIN
chmod +x "$program"

timeout 60 "$helper" setup "$program" || fail "the set-up sync failed"
entry="$XDG_DATA_HOME/applications/brenmoor.desktop"
timeout 30 desktop-file-validate "$entry" || fail "invalid desktop entry: $(cat "$entry")"

db="$work/data files/it's a \"db\" \$HOME \\ \`x\` 100% Ünïcödé.gdb"
mkdir -p "$(dirname "$db")"
printf 'not really an InterBase file\0\1\2' > "$db"

type=$(timeout 30 gio info -a standard::content-type "$db" | sed -n 's/^ *standard::content-type: //p')
[ "$type" = "application/x-brenmoor-gdb" ] || fail "content type is '$type'"

default=$(timeout 30 gio mime application/x-brenmoor-gdb | sed -n '1p')
case "$default" in
  *"brenmoor.desktop"*) ;;
  *) fail "default for the type: '$default'" ;;
esac

timeout 30 gio open "$db" || fail "gio open failed"
for _ in $(seq 1 200); do
  [ -e "$RECORD" ] && break
  sleep 0.1
done
[ -e "$RECORD" ] || fail "the program was not started"
expected=$(printf '1\n%s' "$db")
[ "$(cat "$RECORD")" = "$expected" ] || fail "started with: $(cat "$RECORD")"

# A start with a path while another application is the user's default leaves it so.
printf '[Default Applications]\napplication/x-brenmoor-gdb=other.desktop;\n' > "$XDG_CONFIG_HOME/mimeapps.list"
timeout 60 "$helper" open "$program" || fail "the open sync failed"
grep -qx 'application/x-brenmoor-gdb=other.desktop;' "$XDG_CONFIG_HOME/mimeapps.list" ||
  fail "the user's default was taken: $(cat "$XDG_CONFIG_HOME/mimeapps.list")"
echo "ok"
