#!/usr/bin/env bash
# A writer killed with SIGKILL at a random moment of a save, again and again, for one of the
# files Brenmoor writes (engine | engine-remove | registry | mimeapps | desktop-entry;
# engine-remove is brenmoor-aliases removing an alias). After every kill the file
# parses and holds exactly the state before or after that save, and every save the writer
# reported is in it. Each kill is counted by where it landed: before the temporary file
# existed, during the write (the temporary file is there, the file not yet replaced), or
# after the rename. At the end one more update runs to completion: it must find the lock free
# (the kernel drops a killed writer's) and remove the killed writers' temporary files.
# $PROOF_KILLS kills (200). The files are large, so that a save takes long enough to be hit.
# Usage: crash.sh FILE SESSION_TOOL REGISTRY_WRITER DESKTOP_SYNC_TOOL PROOF_TOOL ALIASES_TOOL
set -euo pipefail
source "$(dirname "$0")/proof-lib.sh"
which=$1 session_tool=$2 registry_writer=$3 desktop_sync_tool=$4 proof_tool=$5 aliases_tool=$6
kills=${PROOF_KILLS:-200}
# Entries in each file before the kills: enough that a save takes a while.
entries=${PROOF_ENTRIES:-3000}
proof_scratch
export XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
program_a=/opt/brenmoor-a/brenmoor program_b=/opt/brenmoor-b/brenmoor

# Each kind of file defines: target (the file), setup, writer I (sets cmd to the command of
# the I-th save, which the kill must reach itself, not a shell around it),
# prepare I (before writer I starts), and check I OUT (after the writer ended or was killed,
# OUT being what it printed; fails unless the file holds the state before or after).
# The engine's configuration with one alias written by a session, then $entries more in the
# engine's own format; their names in $scratch/names.
engine_fixture() {
  timeout 60 "$session_tool" "$target" SEED >/dev/null || fail "cannot write the first alias"
  awk -v n="$entries" 'BEGIN { for (i = 1; i <= n; i++)
         printf "\n[KEEP%05d]\nTYPE=INTRBASE\nSERVER NAME=/srv/data/keep%05d.gdb\nUSER NAME=sysdba\nSQLPASSTHRU MODE=SHARED NOAUTOCOMMIT\nSQLQRYMODE=SERVER\n", i, i }' \
    >>"$target"
  "$proof_tool" dump engine "$target" >"$scratch/names" || fail "the fixture does not parse"
}

case $which in
engine)
  target=$scratch/engine.cfg
  setup() { engine_fixture; }
  writer() { cmd=("$session_tool" "$target" "CRASH$1"); }
  prepare() { :; }
  check() {
    local i=$1 out=$2
    if cmp -s "$target" "$scratch/before"; then
      [ "$out" != OK ] || fail "kill $i: the save of CRASH$i was reported but the file is as before"
      return 0
    fi
    "$proof_tool" dump engine "$target" >"$scratch/now" || fail "kill $i: the configuration does not parse"
    { cat "$scratch/names"; echo "CRASH$i"; } | sort >"$scratch/expected"
    diff "$scratch/expected" "$scratch/now" >&2 || fail "kill $i: the configuration is neither the state before nor after"
    cp "$scratch/expected" "$scratch/names"
  }
  ;;
engine-remove)
  target=$scratch/engine.cfg
  setup() { engine_fixture; }
  # Save I removes KEEP(I+1): each kill aims at an alias that is still there.
  removed() { printf 'KEEP%05d' $(($1 + 1)); }
  writer() { cmd=("$aliases_tool" --config "$target" remove "$(removed "$1")"); }
  prepare() { :; }
  check() {
    local i=$1
    if cmp -s "$target" "$scratch/before"; then
      return 0
    fi
    "$proof_tool" dump engine "$target" >"$scratch/now" || fail "kill $i: the configuration does not parse"
    grep -vx "$(removed "$i")" "$scratch/names" >"$scratch/expected"
    diff "$scratch/expected" "$scratch/now" >&2 || fail "kill $i: the configuration is neither the state before nor after"
    cp "$scratch/expected" "$scratch/names"
  }
  ;;
registry)
  target=$scratch/registry.reg
  setup() {
    { printf 'REGEDIT4\n'; awk -v n="$entries" 'BEGIN { for (i = 1; i <= n; i++)
        printf "\n[HKEY_CURRENT_USER\\Keep\\K%05d]\n@=\"value %05d\"\n\"Other\"=\"%05d\"\n", i, i, i }'; } >"$target"
    "$proof_tool" dump registry "$target" >"$scratch/names" || fail "the fixture does not parse"
  }
  writer() { cmd=("$registry_writer" "$target" "C$1-" 1); }
  prepare() { :; }
  check() {
    local i=$1 out=$2
    if cmp -s "$target" "$scratch/before"; then
      [ -z "$out" ] || fail "kill $i: the key was reported ($out) but the store is as before"
      return 0
    fi
    "$proof_tool" dump registry "$target" >"$scratch/now" || fail "kill $i: the store does not parse"
    { cat "$scratch/names"; echo "HKEY_CURRENT_USER\\Race\\C$i-0\\=0"; } | sort >"$scratch/expected"
    diff "$scratch/expected" "$scratch/now" >&2 || fail "kill $i: the store is neither the state before nor after"
    cp "$scratch/expected" "$scratch/names"
  }
  ;;
mimeapps)
  target=$XDG_CONFIG_HOME/mimeapps.list
  # Another program makes another application the default, so that every set-up run has
  # something to write.
  foreign() { sed -i 's|^application/x-brenmoor-gdb=.*|application/x-brenmoor-gdb=other.desktop;|' "$target"; }
  setup() {
    awk -v n="$entries" 'BEGIN { print "[Default Applications]"; for (i = 1; i <= n; i++) printf "application/x-keep-%05d=keep%05d.desktop;\n", i, i
                 print ""; print "[Added Associations]"; for (i = 1; i <= n; i++) printf "application/x-keep-%05d=keep%05d.desktop;\n", i, i }' \
      >"$target"
    timeout 60 "$desktop_sync_tool" setup "$program_a" || fail "the first sync failed"
    grep -q '^application/x-brenmoor-gdb=' "$target" || fail "the sync did not make the default"
    cp "$target" "$scratch/synced"
    foreign
    if cmp -s "$target" "$scratch/synced"; then fail "the foreign change changed nothing"; fi
    cp "$target" "$scratch/foreign"
  }
  writer() { cmd=("$desktop_sync_tool" setup "$program_a"); }
  prepare() { cp "$scratch/foreign" "$target"; }
  check() {
    # The uninterrupted first save shows the state after.
    [ -e "$scratch/after" ] || cp "$target" "$scratch/after"
    cmp -s "$target" "$scratch/foreign" || cmp -s "$target" "$scratch/after" ||
      fail "kill $1: mimeapps.list is neither the state before nor after"$'\n'"$(diff "$scratch/after" "$target" | head)"
  }
  ;;
desktop-entry)
  # A start of the program from another place rewrites the desktop entry: after a kill the
  # entry names one program or the other, whole.
  target=$XDG_DATA_HOME/applications/brenmoor.desktop
  program() { if [ $(($1 % 2)) -eq 0 ]; then echo "$program_a"; else echo "$program_b"; fi; }
  setup() {
    timeout 60 "$desktop_sync_tool" setup "$program_b" >/dev/null || fail "the first sync failed"
    cp "$target" "$scratch/entry-b"
    timeout 60 "$desktop_sync_tool" setup "$program_a" >/dev/null || fail "the second sync failed"
    cp "$target" "$scratch/entry-a"
  }
  writer() { cmd=("$desktop_sync_tool" setup "$(program "$1")"); }
  prepare() { :; }
  check() {
    cmp -s "$target" "$scratch/entry-a" || cmp -s "$target" "$scratch/entry-b" ||
      fail "kill $1: the desktop entry is neither program's"$'\n'"$(cat "$target")"
  }
  ;;
*) fail "unknown file: $which" ;;
esac

folder=$(dirname "$target")
name=$(basename "$target")
leftovers() { find "$folder" -maxdepth 1 -name ".$name.??????" -printf '%f\n' | sort; }

setup
# How long one uninterrupted save takes: the kills fall anywhere from the start to a fifth past it.
cp "$target" "$scratch/before"
prepare 0
start=$(now_ms)
writer 0
out=$(timeout 120 "${cmd[@]}" 2>&1) ||
  fail "an uninterrupted save failed: $out"
span=$(($(now_ms) - start))
window=$((span * 6 / 5 + 1))
check 0 "$out"
echo "one uninterrupted save takes $span ms; kills fall at 0-$window ms"

before=0 during=0 after=0
for i in $(seq 1 "$kills"); do
  cp "$target" "$scratch/before"
  leftovers >"$scratch/left-before"
  prepare "$i"
  writer "$i"
  "${cmd[@]}" >"$scratch/out" 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((RANDOM % window / 1000)) $((RANDOM % window % 1000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  out=$(cat "$scratch/out")
  if [ "$which" = mimeapps ]; then changed=$(cmp -s "$target" "$scratch/foreign" || echo yes); else
    changed=$(cmp -s "$target" "$scratch/before" || echo yes); fi
  if [ -n "$changed" ]; then
    after=$((after + 1))
  elif [ -n "$(leftovers | comm -13 "$scratch/left-before" -)" ]; then
    during=$((during + 1))
  else
    before=$((before + 1))
  fi
  check "$i" "$out"
done
echo "$kills kills: $before before the temporary file, $during during the write, $after after the rename;" \
  "$(leftovers | wc -l) temporary files are left"

# One more save to completion: the lock is free, and it cleans the leftovers.
cp "$target" "$scratch/before"
prepare $((kills + 1))
start=$(now_ms)
writer $((kills + 1))
out=$(timeout 120 "${cmd[@]}" 2>&1) || fail "the save after the kills failed: $out"
echo "the save after the kills took $(($(now_ms) - start)) ms"
check $((kills + 1)) "$out"
[ -z "$(leftovers)" ] || fail "the next locked update left $(leftovers | wc -l) temporary files of killed writers"
echo "PASS"
