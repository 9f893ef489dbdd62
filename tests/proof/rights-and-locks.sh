#!/usr/bin/env bash
# Rights and locks, with the engine's save (SESSION_TOOL) and the built program:
#   - a read-only file, a read-only folder, a folder that cannot be made (under a read-only
#     folder, or where a file stands): a message naming the file and the system's reason,
#     and the old file unchanged (as root these run as the user nobody);
#   - a lock held by a live process for longer than the wait: a message saying so, after the
#     wait and not later; the lock of a killed process: free at once, nothing left behind;
#   - the program while a live process holds a lock: the set-up run's box and the alias
#     creation's box (their texts read on the accessibility bus), the exit codes, and how long
#     each box took to appear.
# Usage: rights-and-locks.sh SESSION_TOOL PROOF_TOOL BRENMOOR
set -euo pipefail
source "$(dirname "$0")/../support/accessibility.sh"
source "$(dirname "$0")/../support/display.sh"
source "$(dirname "$0")/../support/unprivileged.sh"
source "$(dirname "$0")/proof-lib.sh"
session_tool=$1 proof_tool=$2 exe=$(realpath "$3")
wait_ms=10000 # core::AtomicFile::lockTimeoutMs
cp "$session_tool" "$work/session_tool"
chmod 0755 "$work/session_tool"
unprivileged_runner "$work"
owner=$(id -un)
[ ${#run[@]} -eq 0 ] || owner=nobody

# expect_holder FD FILE: the lock holder's first line, read from FD, says it holds FILE's lock.
expect_holder() {
  local line=''
  read -r -t 60 line <&"$1" || true
  [ "$line" = LOCKED ] || fail "the holder of $2's lock did not say it holds it: ${line:-nothing}"
}

# expect_box TITLE FIRST_LINE REASON...: the box's text is FIRST_LINE, then a reason that
# holds each REASON.
expect_box() {
  local title=$1 first=$2 text part
  shift 2
  text=$(box_text "$title")
  [ "${text%%$'\n'*}" = "$first" ] || fail "the box \"$title\" does not start with \"$first\": $text"
  for part in "$@"; do
    [[ "${text#*$'\n'}" == *"$part"* ]] || fail "the box \"$title\" does not say \"$part\": $text"
  done
  echo "the box \"$title\": $(echo "$text" | tr '\n' ' ')"
}

# save CASE CONFIG EXPECTED_REASON: a save as the user without rights must fail with the file
# and the reason, and change nothing.
save_refused() {
  local case=$1 config=$2 reason=$3 out rc=0
  out=$(cd "$work" && HOME="$work" timeout 60 "${run[@]}" "$work/session_tool" "$config" NEWALIAS 2>&1) || rc=$?
  [ "$rc" -eq 1 ] || fail "$case: expected the save to fail, got exit code $rc: $out"
  [[ "$out" == *"$reason"* ]] || fail "$case: the message does not give the reason \"$reason\": $out"
  [[ "$out" == *"$(dirname "$config")"* ]] || fail "$case: the message does not name the file: $out"
  echo "$case: $(echo "$out" | tr '\n' ' ')"
}

mkdir -m 0755 "$work/cases"
# A read-only file in a folder the user may write.
mkdir "$work/cases/rofile"
"$work/session_tool" "$work/cases/rofile/engine.cfg" KEEP >/dev/null
chmod 0444 "$work/cases/rofile/engine.cfg"
chown -R "$owner" "$work/cases/rofile"
cp "$work/cases/rofile/engine.cfg" "$work/rofile.before"
save_refused "read-only file" "$work/cases/rofile/engine.cfg" "Permission denied"
cmp -s "$work/cases/rofile/engine.cfg" "$work/rofile.before" || fail "read-only file: the file changed"
# A read-only folder.
mkdir "$work/cases/rofolder"
"$work/session_tool" "$work/cases/rofolder/engine.cfg" KEEP >/dev/null
cp "$work/cases/rofolder/engine.cfg" "$work/rofolder.before"
chown -R "$owner" "$work/cases/rofolder"
chmod 0555 "$work/cases/rofolder"
save_refused "read-only folder" "$work/cases/rofolder/engine.cfg" "Permission denied"
cmp -s "$work/cases/rofolder/engine.cfg" "$work/rofolder.before" || fail "read-only folder: the file changed"
[ "$(ls -A "$work/cases/rofolder")" = engine.cfg ] || fail "read-only folder: files were left"
# Folders that cannot be made.
save_refused "folder under a read-only folder" "$work/cases/rofolder/new/engine.cfg" "Permission denied"
touch "$work/cases/not-a-folder"
chown "$owner" "$work/cases/not-a-folder"
save_refused "a file where a folder should be" "$work/cases/not-a-folder/engine.cfg" "cannot create the folder: File exists"

# Locks.
config=$work/locks/engine.cfg
mkdir "$work/locks"
"$work/session_tool" "$config" KEEP >/dev/null
cp "$config" "$work/locks.before"
coproc holder { exec "$proof_tool" hold-lock "$config" 60; }
holder_pid=$holder_PID
display_pids+=("$holder_pid")
expect_holder "${holder[0]}" "$config"
start=$(now_ms)
rc=0
out=$(timeout 60 "$work/session_tool" "$config" NEWALIAS 2>&1) || rc=$?
waited=$(($(now_ms) - start))
[ "$rc" -eq 1 ] && [[ "$out" == *"kept the file locked for too long"* ]] ||
  fail "a held lock: expected the save to give up, got exit code $rc: $out"
[ "$waited" -ge "$wait_ms" ] || fail "a held lock: gave up after $waited ms, before the wait of $wait_ms ms"
cmp -s "$config" "$work/locks.before" || fail "a held lock: the file changed"
echo "lock held by a live process: gave up after $waited ms: $(echo "$out" | tr '\n' ' ')"

kill -KILL "$holder_pid"
wait "$holder_pid" 2>/dev/null || true
[ "$(ls -A "$work/locks")" = engine.cfg ] || fail "the killed holder left files behind: $(ls -A "$work/locks")"
start=$(now_ms)
out=$(timeout 60 "$work/session_tool" "$config" NEWALIAS 2>&1) || fail "a killed holder's lock: the save failed: $out"
took=$(($(now_ms) - start))
# Far below the wait: the lock was taken over, not waited out.
[ "$took" -lt "$wait_ms" ] || fail "a killed holder's lock: the save took $took ms"
"$proof_tool" dump engine "$config" | grep -qx NEWALIAS || fail "a killed holder's lock: the alias is missing"
echo "lock of a killed process: free at once, the save took $took ms"

# The program while a live process holds the lock.
start_display
start_accessibility_bus
coproc regholder { exec "$proof_tool" hold-lock "$BRENMOOR_REGISTRY" 60; }
display_pids+=("$regholder_PID")
expect_holder "${regholder[0]}" "$BRENMOOR_REGISTRY"
start=$(now_ms)
"$exe" &
pid=$!
display_pids+=("$pid")
sleep 2
shown=$(xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null | wc -l || true)
box=$(timeout 60 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Warning$' 2>/dev/null | head -n1) ||
  fail "the set-up run showed no warning while the store was locked"
echo "set-up run, store locked by a live process: $shown windows in the first 2 s; the warning after $(($(now_ms) - start)) ms"
expect_box Warning 'The ".gdb" file type could not be registered.' "$BRENMOOR_REGISTRY: another program kept the file locked for too long"
timeout 10 xdotool windowfocus --sync "$box" key Return
timeout 30 tail --pid="$pid" -f /dev/null || fail "the set-up run did not end"
expect_exit "$pid" 1
kill "$regholder_PID"

config=$BRENMOOR_ENGINE_CONFIG
"$work/session_tool" "$config" KEEP >/dev/null
cp "$config" "$work/program.before"
coproc cfgholder { exec "$proof_tool" hold-lock "$config" 60; }
display_pids+=("$cfgholder_PID")
expect_holder "${cfgholder[0]}" "$config"
"$exe" "$work/shop.gdb" &
pid=$!
display_pids+=("$pid")
window=$(timeout 60 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Brenmoor$' 2>/dev/null | head -n1) ||
  fail "no window"
timeout 20 xdotool windowfocus --sync "$window" type --delay 20 SHOP
start=$(now_ms)
timeout 10 xdotool windowfocus --sync "$window" key --clearmodifiers alt+a
box=$(timeout 60 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Error$' 2>/dev/null | head -n1) ||
  fail "the alias creation showed no error while the configuration was locked"
echo "alias creation, configuration locked by a live process: the error after $(($(now_ms) - start)) ms"
expect_box Error "The alias could not be created." "$config: another program kept the file locked for too long"
timeout 10 xdotool windowfocus --sync "$box" key Return
timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end"
expect_exit "$pid" 0
cmp -s "$config" "$work/program.before" || fail "the configuration changed"
echo "PASS"
