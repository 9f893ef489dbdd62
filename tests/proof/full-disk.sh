#!/usr/bin/env bash
# Runs the full-disk test on a real tmpfs of 32 KiB, mounted in a mount namespace of its own
# (as root unshare -m, or unshare -rm where a container refuses the first; unshare -rm as
# anyone else). Where the system refuses every way, says why and ends with 77, which CTest
# counts as skipped; with CI set, that is a failure: CI must run it.
# Usage: full-disk.sh FULL_DISK_TEST
set -uo pipefail
test_program=$1
tries=("unshare -rm")
[ "$(id -u)" -ne 0 ] || tries=("unshare -m" "unshare -rm")
ns=() why=""
for try in "${tries[@]}"; do
  read -ra cmd <<<"$try"
  if out=$("${cmd[@]}" sh -c 'd=$(mktemp -d) && mount -t tmpfs -o size=32k tmpfs "$d" && umount "$d"; s=$?; rmdir "$d"; exit $s' 2>&1); then
    ns=("${cmd[@]}")
    break
  fi
  why+="${why:+; }$try: $out"
done
if [ ${#ns[@]} -eq 0 ]; then
  if [ -n "${CI:-}" ]; then
    echo "FAIL: a private mount namespace with a tmpfs is refused here, and CI must run this: $why"
    exit 1
  fi
  echo "SKIP: a private mount namespace with a tmpfs is refused here: $why"
  exit 77
fi
echo "mount namespace: ${ns[*]}"
mountpoint=$(mktemp -d /tmp/brenmoor-fulldisk.XXXXXX)
trap 'rmdir "$mountpoint"' EXIT
"${ns[@]}" sh -c 'mount -t tmpfs -o size=32k,mode=0755 brenmoor-full "$1" && PROOF_TINY_FS=$1 "$2"' \
  full-disk "$mountpoint" "$test_program"
