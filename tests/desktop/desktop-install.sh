#!/usr/bin/env bash
# `cmake --install` into a prefix with a hard name: the program, its desktop entry, the
# MIME package and the icons land where the desktop looks, the entry is valid, every file
# is in the install manifest (which is how they are removed again), and a later sync of
# the program that was installed finds the entry and the package as it would write them.
#   test_registry_desktop_install.sh BUILD_DIR SYNC_HELPER
set -euo pipefail
build=$1
helper=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is not installed (scripts/bootstrap installs it)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/pre fix \$x 'q' é"
manifest="$work/manifest.txt"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"

# Installing the default component by name keeps its manifest apart from the
# install_manifest.txt of a real installation from this build.
timeout 120 cmake -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_COMPONENT=Unspecified \
  -P "$build/cmake_install.cmake" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install failed"; }
tr ';' '\n' < "$build/install_manifest_Unspecified.txt" > "$manifest"

share="$prefix/share"
expected=("$prefix/bin/brenmoor" "$share/applications/brenmoor.desktop" "$share/mime/packages/brenmoor.xml")
for size in 16 32 48 64 128 256; do
  expected+=("$share/icons/hicolor/${size}x${size}/apps/brenmoor.png"
             "$share/icons/hicolor/${size}x${size}/mimetypes/application-x-brenmoor-gdb.png")
done
for f in "${expected[@]}"; do
  [ -s "$f" ] || fail "not installed: $f"
  grep -qxF -- "$f" "$manifest" || fail "not in the manifest: $f"
done
file "$share/icons/hicolor/48x48/apps/brenmoor.png" | grep -q 'PNG image data, 48 x 48' || fail "48x48 icon is no 48x48 PNG"
timeout 30 desktop-file-validate "$share/applications/brenmoor.desktop" || fail "invalid desktop entry"

# The user's data folder is the prefix's share folder (make install PREFIX=~/.local): the
# program's own sync must keep the installed entry and package byte for byte.
cp "$share/applications/brenmoor.desktop" "$work/entry"
cp "$share/mime/packages/brenmoor.xml" "$work/package"
XDG_DATA_HOME="$share" XDG_DATA_DIRS=/usr/share timeout 60 "$helper" open "$prefix/bin/brenmoor" || fail "sync failed"
diff "$work/entry" "$share/applications/brenmoor.desktop" || fail "sync rewrote the entry"
diff "$work/package" "$share/mime/packages/brenmoor.xml" || fail "sync rewrote the MIME package"
echo "ok"
