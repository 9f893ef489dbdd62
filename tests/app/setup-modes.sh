#!/usr/bin/env bash
# The permissions of every file and folder the set-up run makes in a fresh home (the registry
# store, the desktop entry, MIME package, icons and mimeapps.list, and their folders) are
# what the umask leaves, under 022 and 077. The umask is the process's own, so each run is a
# process started with it.
# Usage: setup-modes.sh <setup_run_tool>
set -euo pipefail
tool=$(realpath "$1")
work=$(mktemp -d /tmp/brenmoor-modes.XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Cache tools that do nothing, alone on the path: their caches are theirs, not the run's.
mkdir "$work/bin" "$work/system"
for cache_tool in update-mime-database update-desktop-database gtk-update-icon-cache; do
  printf '#!/bin/sh\nexit 0\n' >"$work/bin/$cache_tool"
  chmod 0755 "$work/bin/$cache_tool"
done

# expected FILE-MODE FOLDER-MODE: every path under the home, its type and mode.
expected() {
  local file=$1 folder=$2 size
  {
    printf '%s d %s\n' "$folder" .config "$folder" .local "$folder" .local/share \
      "$folder" .local/share/applications "$folder" .local/share/brenmoor "$folder" .local/share/icons \
      "$folder" .local/share/icons/hicolor "$folder" .local/share/mime "$folder" .local/share/mime/packages
    printf '%s f %s\n' "$file" .config/mimeapps.list "$file" .local/share/applications/brenmoor.desktop \
      "$file" .local/share/brenmoor/registry.reg "$file" .local/share/mime/packages/brenmoor.xml
    for size in 16 32 48 64 128 256; do
      printf '%s d %s\n' "$folder" ".local/share/icons/hicolor/${size}x$size" \
        "$folder" ".local/share/icons/hicolor/${size}x$size/apps" \
        "$folder" ".local/share/icons/hicolor/${size}x$size/mimetypes"
      printf '%s f %s\n' "$file" ".local/share/icons/hicolor/${size}x$size/apps/brenmoor.png" \
        "$file" ".local/share/icons/hicolor/${size}x$size/mimetypes/application-x-brenmoor-gdb.png"
    done
  } | sort -k3
}

for row in 022:644:755 077:600:700; do
  IFS=: read -r mask file folder <<<"$row"
  home=$work/home-$mask
  mkdir "$home"
  out=$(
    umask "$mask"
    timeout 60 env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u BRENMOOR_REGISTRY -u BRENMOOR_ENGINE_CONFIG \
      HOME="$home" XDG_CACHE_HOME="$work/cache" XDG_DATA_DIRS="$work/system" PATH="$work/bin" \
      QT_QPA_PLATFORM=offscreen "$tool" 2>&1
  ) || fail "the set-up run under umask $mask failed: $out"
  [ "$out" = "Brenmoor has been successfully setup." ] || fail "the set-up run under umask $mask said: $out"
  got=$(cd "$home" && find . -mindepth 1 -printf '%m %y %P\n' | sort -k3)
  diff -u <(expected "$file" "$folder") <(echo "$got") ||
    fail "under umask $mask the set-up run made other files or modes (- expected, + made)"
done
echo "PASS: the set-up run's files and folders take their modes from the umask (022, 077)"
