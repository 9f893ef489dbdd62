#!/usr/bin/env bash
# Runs the full-disk test on a real tmpfs of 32 KiB, mounted in a mount namespace of its own
# (unshare -m as root, unshare -rm as anyone else). Where the system refuses the namespace or
# the mount, says why and ends with 77, which CTest counts as skipped; the file layer's
# fault seam (tests/core, tests/registry) covers a full disk everywhere.
# Usage: full-disk.sh FULL_DISK_TEST
set -uo pipefail
test_program=$1
ns=(unshare -m)
[ "$(id -u)" -eq 0 ] || ns=(unshare -rm)
if ! why=$("${ns[@]}" sh -c 'd=$(mktemp -d) && mount -t tmpfs -o size=32k tmpfs "$d" && umount "$d"; s=$?; rmdir "$d"; exit $s' 2>&1); then
  echo "SKIP: a private mount namespace with a tmpfs is refused here (${ns[*]}): $why"
  exit 77
fi
mountpoint=$(mktemp -d /tmp/brenmoor-fulldisk.XXXXXX)
trap 'rmdir "$mountpoint"' EXIT
"${ns[@]}" sh -c 'mount -t tmpfs -o size=32k,mode=0755 brenmoor-full "$1" && PROOF_TINY_FS=$1 "$2"' \
  full-disk "$mountpoint" "$test_program"
