#!/usr/bin/env bash
# The comparison figure in docs/reliability.md: 30 writers at once add a data source each,
# with unixODBC's odbcinst (odbc.ini rewritten in place, without a lock) and with Brenmoor's
# engine save (SESSION_TOOL). Prints how many of the 30 entries each file holds afterwards.
# Not a test: odbcinst is not Brenmoor's to mend. Usage: odbcinst-compare.sh SESSION_TOOL [RUNS]
set -euo pipefail
source "$(dirname "$0")/proof-lib.sh"
session_tool=$1 runs=${2:-5} n=30
command -v odbcinst >/dev/null || fail "odbcinst is missing (Debian: odbcinst)"
proof_scratch
for run in $(seq 1 "$runs"); do
  dir=$scratch/odbc$run
  mkdir -p "$dir"
  export ODBCSYSINI=$dir ODBCINI=$dir/odbc.ini
  touch "$dir/odbc.ini" # odbcinst adds to an existing file only
  pids=()
  for i in $(seq 1 "$n"); do
    printf '[DSN%d]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\nDatabase=/srv/db%d\n' "$i" "$i" >"$dir/t$i.ini"
  done
  for i in $(seq 1 "$n"); do
    odbcinst -i -s -l -f "$dir/t$i.ini" >/dev/null 2>&1 &
    pids+=($!)
  done
  wait "${pids[@]}" || true
  odbc=$(grep -c '^\[DSN' "$dir/odbc.ini" || true)
  config=$scratch/engine$run.cfg
  pids=()
  for i in $(seq 1 "$n"); do
    timeout 120 "$session_tool" "$config" "DSN$i" "$scratch/ready$run.$i" "$scratch/go$run" >/dev/null 2>&1 &
    pids+=($!)
  done
  wait_files "$scratch/ready$run.*" "$n"
  touch "$scratch/go$run"
  wait "${pids[@]}" || true
  ours=$(grep -c '^\[DSN' "$config" || true)
  echo "run $run: odbcinst kept $odbc of $n entries; Brenmoor kept $ours of $n"
done
