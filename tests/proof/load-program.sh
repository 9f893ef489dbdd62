#!/usr/bin/env bash
# The real program under load: $PROOF_COPIES (10) copies of brenmoor on one virtual display,
# each opened on a database file of its own, against an engine configuration of 10,000
# aliases. A name is typed into each window, then "Create Alias" is pressed in every window
# one straight after the other, so that the creations overlap. Every copy must say "Alias
# Created." and end with 0. Meanwhile brenmoor-aliases removes $PROOF_REMOVALS (20) of the
# 10,000, one after the other. The configuration must hold the rest of the 10,000 and every
# new alias.
# Usage: load-program.sh BRENMOOR SESSION_TOOL PROOF_TOOL ALIASES_TOOL
set -euo pipefail
source "$(dirname "$0")/../support/display.sh"
exe=$(realpath "$1") session_tool=$2 proof_tool=$3 aliases_tool=$4
copies=${PROOF_COPIES:-10}
removals=${PROOF_REMOVALS:-20}
need_tools xdotool
start_display

config=$BRENMOOR_ENGINE_CONFIG
timeout 60 "$session_tool" "$config" SEED >/dev/null || fail "cannot write the first alias"
awk 'BEGIN { for (i = 1; i <= 10000; i++)
       printf "\n[KEEP%05d]\nTYPE=INTRBASE\nSERVER NAME=/srv/data/keep%05d.gdb\nUSER NAME=sysdba\nSQLPASSTHRU MODE=SHARED NOAUTOCOMMIT\nSQLQRYMODE=SERVER\n", i, i }' \
  >>"$config"
"$proof_tool" dump engine "$config" >"$work/before.names" || fail "the fixture does not parse"

# Letters only, so that xdotool types them on any keyboard layout.
name_of() { printf 'LOAD%s' "$(echo "$1" | tr 0-9 A-J)"; }

pids=() windows=()
for i in $(seq 1 "$copies"); do
  # Started directly, so that its own pid finds its windows; the display's clean-up ends it.
  "$exe" "$work/db$i.gdb" &
  pids+=($!)
  display_pids+=($!)
done
for i in $(seq 1 "$copies"); do
  pid=${pids[$((i - 1))]}
  id=$(timeout 60 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Brenmoor$' 2>/dev/null | head -n1) ||
    fail "copy $i showed no window"
  windows+=("$id")
done
# Typed only once every window is up: a window that appears takes the keyboard. Without a
# window manager the windows lie on top of each other, so the keyboard goes to each by its id.
# (xdotool takes every word after "type" as text, so each name is typed by an xdotool of its own.)
for i in $(seq 1 "$copies"); do
  timeout 20 xdotool windowfocus --sync "${windows[$((i - 1))]}" type --delay 20 "$(name_of "$i")" ||
    fail "cannot type into copy $i"
done
# One xdotool for every press, so that they follow each other within milliseconds: a box
# that opens meanwhile takes the keyboard, and a press after it would go to the box.
chain=()
for id in "${windows[@]}"; do
  chain+=(windowfocus --sync "$id" key --clearmodifiers alt+a)
done
# The removals run while the copies save.
(for i in $(seq 1 "$removals"); do
  timeout 60 "$aliases_tool" remove "$(printf 'KEEP%05d' $((i * 7)))" || exit 1
done) >"$work/removals.log" 2>&1 &
remover=$!
timeout 60 xdotool "${chain[@]}" || fail "cannot press Alt+A in every copy"
# A press that a box took all the same is repeated, and counted.
repeated=0
box_of() {
  timeout "$2" xdotool search --all --sync --onlyvisible --pid "$1" --name '^(Information|Warning|Error)$' 2>/dev/null |
    head -n1
}
created=0 boxes=()
for i in $(seq 1 "$copies"); do
  pid=${pids[$((i - 1))]}
  box=$(box_of "$pid" 30) || true
  if [ -z "$box" ]; then
    repeated=$((repeated + 1))
    timeout 10 xdotool windowfocus --sync "${windows[$((i - 1))]}" key --clearmodifiers alt+a || true
    box=$(box_of "$pid" 60) || fail "copy $i showed no box"
  fi
  title=$(xdotool getwindowname "$box")
  [ "$title" = Information ] || fail "copy $i showed a box titled $title; new aliases: $("$proof_tool" dump engine "$config" | grep -v "^KEEP" | tr "\n" " ")"
  boxes+=("$box")
done
# Every box is open now: none can take the keyboard from the next one.
closing=()
for box in "${boxes[@]}"; do
  closing+=(windowfocus --sync "$box" key Return)
done
timeout 60 xdotool "${closing[@]}" || fail "cannot close the boxes"
for i in $(seq 1 "$copies"); do
  pid=${pids[$((i - 1))]}
  timeout 60 tail --pid="$pid" -f /dev/null || fail "copy $i did not end"
  expect_exit "$pid" 0
  created=$((created + 1))
done

wait "$remover" || fail "a removal failed: $(cat "$work/removals.log")"

"$proof_tool" dump engine "$config" >"$work/after.names" || fail "the configuration does not parse"
for i in $(seq 1 "$removals"); do printf 'KEEP%05d\n' $((i * 7)); done | sort >"$work/removed"
{ comm -23 <(sort "$work/before.names") "$work/removed"; for i in $(seq 1 "$copies"); do name_of "$i"; echo; done; } |
  sort >"$work/expected"
diff "$work/expected" "$work/after.names" >&2 ||
  fail "the configuration is not the 10,000 aliases less the removed ones, and the new ones"
echo "$copies copies at once: $created said \"Alias Created.\" ($repeated presses repeated) while $removals aliases were removed;" \
  "$(wc -l <"$work/after.names") aliases in the file, $(($(wc -l <"$work/before.names") - 1 - removals)) kept, 0 lost"
echo "PASS"
