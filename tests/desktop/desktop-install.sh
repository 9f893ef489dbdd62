#!/usr/bin/env bash
# `cmake --install` against a first start. The installation fills in the desktop entry as a
# start does, for any program path (blanks, quotes, dollars, backslashes, backquotes, a %,
# control characters, not ASCII). Staged into DESTDIR under prefixes with hard names, the
# desktop entry, MIME package and icons land where the desktop looks, are in the install
# manifest (which is how they are removed again), the entry is valid, and no cache is
# built. A first start of the installed program, syncing into a scratch data home, writes
# exactly the same files with the same bytes. Installed without DESTDIR, the caches are built.
#   desktop-install.sh BUILD_DIR SYNC_TOOL
set -euo pipefail
build=$1
sync_tool=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate update-mime-database update-desktop-database file; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/bootstrap installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# CMake takes a backslash in a prefix for a folder separator; the table below has them.
prefixes=("$work/pre fix \$x 'q' \"dq\" \`b\` é" "$work/50% off")
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"

# Installs the default component under the prefix $1 and DESTDIR ($2, may be empty) and
# prints the manifest, one path a line (without DESTDIR, as CMake writes it). Naming the
# component keeps its manifest apart from the install_manifest.txt of a real installation
# from this build.
install_into() {
  local prefix=$1
  DESTDIR=$2 timeout 120 cmake -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_COMPONENT=Unspecified \
    -P "$build/cmake_install.cmake" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "install failed"; }
  tr ';' '\n' < "$build/install_manifest_Unspecified.txt"
}

# The desktop files under a share folder, relative to it, without the caches.
desktop_files() {
  (cd "$1" && find applications mime/packages icons -type f ! -name mimeinfo.cache ! -name icon-theme.cache | sort)
}

# The entry as the installation and as a start fill it in, for each of these programs.
data_dir=$(cd "$(dirname "$0")/../../data" && pwd)
cat > "$work/fill.cmake" <<'FILL'
include("${DATA}/desktop-entry.cmake")
brenmoor_desktop_entry("${DATA}/brenmoor.desktop.in" "${PROGRAM}" application/x-brenmoor-gdb entry)
file(WRITE "${OUT}" "${entry}")
FILL
programs=(
  /usr/bin/brenmoor
  "/opt/pre fix \$x 'q' \"dq\" back\\slash \`b\` \${HOME} é/brenmoor"
  "/opt/50% off/brenmoor"
  /opt/100%/brenmoor
  $'/opt/tab\there\nline\rreturn/brenmoor'
  "/opt/a;b#c(d)|e&f<g>h~i*j?k@EXEC@/brenmoor"
)
for program in "${programs[@]}"; do
  rm -rf "$work/start"
  cmake -DDATA="$data_dir" -DPROGRAM="$program" -DOUT="$work/installed.desktop" -P "$work/fill.cmake" ||
    fail "the installation cannot fill in the entry for $program"
  XDG_DATA_HOME="$work/start" XDG_DATA_DIRS="$work/no-system" timeout 60 "$sync_tool" open "$program" >/dev/null ||
    fail "a start for $program failed"
  cmp -s "$work/installed.desktop" "$work/start/applications/brenmoor.desktop" ||
    fail "the installation and a start fill in the entry for $program differently:"$'\n'"$(diff "$work/installed.desktop" "$work/start/applications/brenmoor.desktop")"
done

sizes=(16 32 48 64 128 256)
expected=(applications/brenmoor.desktop mime/packages/brenmoor.xml)
for size in "${sizes[@]}"; do
  expected+=("icons/hicolor/${size}x${size}/apps/brenmoor.png"
             "icons/hicolor/${size}x${size}/mimetypes/application-x-brenmoor-gdb.png")
done

for prefix in "${prefixes[@]}"; do
  # Staged for a package.
  stage="$work/stage"
  rm -rf "$stage"
  install_into "$prefix" "$stage" > "$work/manifest"
  share="$stage$prefix/share"
  for f in /bin/brenmoor "${expected[@]/#//share/}"; do
    [ -s "$stage$prefix$f" ] || fail "not installed: $stage$prefix$f"
    grep -qxF -- "$prefix$f" "$work/manifest" || fail "not in the manifest: $prefix$f"
  done
  [ "$(desktop_files "$share")" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
    fail "installed other desktop files: $(desktop_files "$share")"
  for size in "${sizes[@]}"; do
    file "$share/icons/hicolor/${size}x${size}/apps/brenmoor.png" | grep -q "PNG image data, $size x $size," ||
      fail "the ${size}x${size} icon is no PNG of that size"
  done
  timeout 30 desktop-file-validate "$share/applications/brenmoor.desktop" || fail "invalid desktop entry"
  for cache in mime/mime.cache applications/mimeinfo.cache; do
    [ ! -e "$share/$cache" ] || fail "a staged installation built $cache"
  done

  # The installed program's first start: the same files, byte for byte.
  data="$work/data"
  rm -rf "$data"
  XDG_DATA_HOME="$data" XDG_DATA_DIRS="$work/no-system" timeout 60 "$sync_tool" setup "$prefix/bin/brenmoor" >/dev/null ||
    fail "the first start's sync failed"
  [ "$(desktop_files "$data")" = "$(desktop_files "$share")" ] ||
    fail "a first start writes other files: $(desktop_files "$data")"
  for f in "${expected[@]}"; do
    cmp -- "$share/$f" "$data/$f" || fail "a first start writes $f with other bytes:"$'\n'"$(diff "$share/$f" "$data/$f")"
  done
done

# Installed in place: the caches are built.
prefix=${prefixes[0]}
install_into "$prefix" "" > "$work/manifest"
for f in "$prefix/bin/brenmoor" "${expected[@]/#/$prefix/share/}"; do
  grep -qxF -- "$f" "$work/manifest" || fail "not in the manifest: $f"
done
for cache in mime/mime.cache applications/mimeinfo.cache; do
  [ -e "$prefix/share/$cache" ] || fail "the installation did not build $cache"
done
echo "ok"
