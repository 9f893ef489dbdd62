#!/usr/bin/env bash
# End to end with the desktop's own tools: after a set-up sync, GIO knows our type for a
# .gdb file, names our desktop entry as its default, and opening a file with a hard name
# starts the registered program with exactly that path as its first argument; the next,
# unchanged start does not even load the MIME database. Where the system has a type of its
# own for .gdb files, the entry opens that type instead, and GIO starts the program through it.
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
export XDG_DATA_DIRS="$XDG_DATA_HOME:/usr/share"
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

# Opens $db through GIO and checks that the program got exactly its path.
open_db() {
  rm -f "$RECORD"
  timeout 30 gio open "$db" || fail "gio open failed"
  for _ in $(seq 1 200); do
    [ -e "$RECORD" ] && break
    sleep 0.1
  done
  [ -e "$RECORD" ] || fail "the program was not started"
  [ "$(cat "$RECORD")" = "$(printf '1\n%s' "$db")" ] || fail "started with: $(cat "$RECORD")"
}
content_type() { timeout 30 gio info -a standard::content-type "$db" | sed -n 's/^ *standard::content-type: //p'; }
# The desktop ID GIO opens a type with.
default_for() { timeout 30 gio mime "$1" | sed -n '1p'; }

said=$(timeout 60 "$helper" setup "$program") || fail "the set-up sync failed"
[ "$said" = "loaded the MIME database" ] || fail "a first start did not ask the MIME database: $said"
said=$(timeout 60 "$helper" setup "$program") || fail "the unchanged sync failed"
[ -z "$said" ] || fail "an unchanged start: $said"
entry="$XDG_DATA_HOME/applications/brenmoor.desktop"
timeout 30 desktop-file-validate "$entry" || fail "invalid desktop entry: $(cat "$entry")"

db="$work/data files/it's a \"db\" \$HOME \\ \`x\` 100% Ünïcödé.gdb"
mkdir -p "$(dirname "$db")"
printf 'not really an InterBase file\0\1\2' > "$db"

[ "$(content_type)" = application/x-brenmoor-gdb ] || fail "content type is '$(content_type)'"
case "$(default_for application/x-brenmoor-gdb)" in
  *"brenmoor.desktop"*) ;;
  *) fail "default for the type: '$(default_for application/x-brenmoor-gdb)'" ;;
esac
open_db

# A start with a path while another application is the user's default leaves it so.
printf '[Default Applications]\napplication/x-brenmoor-gdb=other.desktop;\n' > "$XDG_CONFIG_HOME/mimeapps.list"
timeout 60 "$helper" open "$program" || fail "the open sync failed"
grep -qx 'application/x-brenmoor-gdb=other.desktop;' "$XDG_CONFIG_HOME/mimeapps.list" ||
  fail "the user's default was taken: $(cat "$XDG_CONFIG_HOME/mimeapps.list")"

# A system that has a type of its own for .gdb files, and a user whose desktop does not know
# Brenmoor yet.
system="$work/system"
mkdir -p "$system/mime/packages"
cat > "$system/mime/packages/interbase.xml" <<'TYPE'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-interbase"><comment>InterBase</comment><glob pattern="*.gdb"/></mime-type>
</mime-info>
TYPE
timeout 60 update-mime-database "$system/mime"
export XDG_DATA_HOME="$work/data2" XDG_DATA_DIRS="$system:/usr/share"
timeout 60 "$helper" setup "$program" >/dev/null || fail "the sync with the system's type failed"
entry="$XDG_DATA_HOME/applications/brenmoor.desktop"
grep -qx 'MimeType=application/x-interbase;' "$entry" || fail "the entry does not open the system's type: $(cat "$entry")"
own=$(cd "$XDG_DATA_HOME" && find . -name '*brenmoor-gdb*' -o -name brenmoor.xml)
[ -z "$own" ] || fail "our own type's files were written: $own"
[ "$(content_type)" = application/x-interbase ] || fail "content type is '$(content_type)'"
case "$(default_for application/x-interbase)" in
  *"brenmoor.desktop"*) ;;
  *) fail "default for the system's type: '$(default_for application/x-interbase)'" ;;
esac
open_db
echo "ok"
