#!/usr/bin/env bash
# Many writers at once on one file, through the real libraries:
#   - N processes each add a different alias and save at the same moment: all N are in the
#     configuration afterwards and it parses;
#   - N processes try one name at the same moment: exactly one succeeds, the others get the
#     engine's "Name not unique" text;
#   - N processes register the file type in one registry store while N others write keys of
#     their own: the store parses and holds every key written.
# N is 50 ($PROOF_WRITERS). Usage: load.sh SESSION_TOOL REGISTRY_WRITER PROOF_TOOL
set -euo pipefail
source "$(dirname "$0")/proof-lib.sh"
session_tool=$1 registry_writer=$2 proof_tool=$3
n=${PROOF_WRITERS:-50}
keys=${PROOF_KEYS_EACH:-5}
proof_scratch
not_unique=$(engine_text NameNotUniqueText)
[ -n "$not_unique" ] || fail "EngineTexts.h does not spell NameNotUniqueText"

# save_at_once CONFIG RUN NAME_PREFIX|=NAME: starts N session tools that add their alias,
# wait until all have added it, then lets them save together.
save_at_once() {
  local config=$1 run=$2 name=$3 i pids=()
  mkdir "$scratch/$run"
  for i in $(seq 1 "$n"); do
    local alias=${name#=}
    [ "$alias" != "$name" ] || alias="$name$i"
    timeout 300 "$session_tool" "$config" "$alias" "$scratch/$run/ready.$i" "$scratch/$run/go" \
      >"$scratch/$run/out.$i" 2>&1 &
    pids+=($!)
  done
  wait_files "$scratch/$run/ready.*" "$n"
  touch "$scratch/$run/go"
  for i in "${pids[@]}"; do
    wait "$i" || true
  done
}

# 1. Different aliases.
config=$scratch/distinct.cfg
save_at_once "$config" distinct LOAD
ok=$(cat "$scratch"/distinct/out.* | grep -cx OK || true)
[ "$ok" -eq "$n" ] || fail "$ok of $n saves reported success:"$'\n'"$(sort "$scratch"/distinct/out.* | uniq -c)"
"$proof_tool" dump engine "$config" >"$scratch/distinct.names" || fail "the configuration does not parse"
for i in $(seq 1 "$n"); do echo "LOAD$i"; done | sort >"$scratch/distinct.expected"
diff "$scratch/distinct.expected" "$scratch/distinct.names" >&2 || fail "the configuration lacks aliases"
echo "different names: $n writers, $ok saved, $(wc -l <"$scratch/distinct.names") aliases in the file, 0 lost"

# 2. One name.
config=$scratch/same.cfg
save_at_once "$config" same =SAME
ok=$(cat "$scratch"/same/out.* | grep -cx OK || true)
refused=$(cat "$scratch"/same/out.* | grep -cxF -- "$not_unique" || true)
[ "$ok" -eq 1 ] && [ "$refused" -eq $((n - 1)) ] ||
  fail "one name: $ok succeeded, $refused refused:"$'\n'"$(sort "$scratch"/same/out.* | uniq -c)"
[ "$("$proof_tool" dump engine "$config")" = SAME ] || fail "the configuration does not hold SAME once"
echo "one name: $n writers, 1 saved, $refused refused with \"$not_unique\""

# 3. The registry store: N register the file type while N others write keys of their own.
store=$scratch/registry.reg
mkdir "$scratch/reg"
pids=()
for i in $(seq 1 "$n"); do
  timeout 300 "$proof_tool" register "$store" "/opt/brenmoor$((i % 2))/brenmoor" >"$scratch/reg/register.$i" 2>&1 &
  pids+=($!)
  timeout 300 "$registry_writer" "$store" "W$i-" "$keys" >"$scratch/reg/writer.$i" 2>&1 &
  pids+=($!)
done
for i in "${pids[@]}"; do
  wait "$i" || true
done
registered=$(cat "$scratch"/reg/register.* | grep -cx OK || true)
[ "$registered" -eq "$n" ] || fail "$registered of $n registrations succeeded:"$'\n'"$(sort "$scratch"/reg/register.* | uniq -c)"
"$proof_tool" dump registry "$store" >"$scratch/reg.dump" || fail "the registry store does not parse"
written=0
for i in $(seq 1 "$n"); do
  for j in $(seq 0 $((keys - 1))); do
    grep -qxF "Race\\W$i-$j" "$scratch/reg/writer.$i" || fail "writer $i did not report key $j:"$'\n'"$(cat "$scratch/reg/writer.$i")"
    grep -qxF "HKEY_CURRENT_USER\\Race\\W$i-$j\\=$j" "$scratch/reg.dump" || fail "the store lost Race\\W$i-$j"
    written=$((written + 1))
  done
done
grep -qxF 'HKEY_CLASSES_ROOT\.gdb\=InterBase Database File' "$scratch/reg.dump" || fail "the store lacks the .gdb key"
grep -q '^HKEY_CLASSES_ROOT\\InterBase Database File\\Shell\\Open\\Command\\="/opt/brenmoor[01]/brenmoor" "%1"$' \
  "$scratch/reg.dump" || fail "the store lacks the open command"
echo "registry store: $n registrations and $n writers of $keys keys each at once: $written keys written, $written present, 0 lost"
echo "PASS"
