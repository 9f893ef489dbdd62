#!/usr/bin/env bash
# Hostile input through the built program on a virtual display: each row below starts
# brenmoor with the arguments given (as the exact bytes), types the alias name, presses
# Alt+A and Enter on the box, and checks the box's title, the exit code and the files. Every
# row's outcome is written down here before the run:
#   created  - "Information", and the configuration is the one before with a blank line and
#              exactly the section given appended (as the engine writes it);
#   refused  - the box given, and the configuration unchanged to the byte;
#   no window - the path is refused before the window opens: "Error" and exit code 1.
# The registry store must not change by a byte after the first start, whatever the input.
# The texts of the boxes and what the label shows are checked in TfMainTest, which also
# feeds what cannot be typed (a name with a line break, a pasted name of 40,000 characters)
# or not typed reliably (xdotool loses letters outside ASCII: names in code page 850).
# The rows run in three lanes at once, each on a display, in a home and with stores of its
# own; within a lane they run one after the other on one configuration.
# Usage: hostile-input.sh <brenmoor>
set -euo pipefail
source "$(dirname "$0")/../../support/display.sh"
exe=$(realpath "$1")
lanes=3
displays=()
for ((lane = 0; lane < lanes; lane++)); do
  start_display --window-manager
  displays+=("$DISPLAY")
done
mkdir -p "$work/cwd"
cwd=$work/cwd

# The section the engine appends for an alias of this window: name and path as written.
section() {
  printf '%s\nTYPE=INTRBASE\nSERVER NAME=%s\nUSER NAME=sysdba\nSQLPASSTHRU MODE=SHARED NOAUTOCOMMIT\nSQLQRYMODE=SERVER\n' "$1" "$2"
}

types_text() {
  local id=$1 text=$2
  [ -z "$text" ] && return 0
  timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || fail "cannot give the keyboard to window $id"
  timeout 20 xdotool type --clearmodifiers --delay 20 -- "$text" || fail "xdotool could not type $text"
}

# Like wait_window, but looks every 50 ms rather than every half second.
wait_for() {
  local title=$1 id='' i
  for ((i = 0; i < 600; i++)); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1) || true
    [ -n "$id" ] && break
    sleep 0.05
  done
  [ -n "$id" ] || fail "no window titled \"$title\" appeared"
  [ "$(xdotool getwindowname "$id")" = "$title" ] || fail "the window is titled \"$(xdotool getwindowname "$id")\", not \"$title\""
  echo "$id"
}

# run_row <what> <outcome> <box> <name to type> <section as written or -> [VAR=value ...] -- <arguments...>
run_row() {
  local what=$1 outcome=$2 box=$3 name=$4 expected=$5
  shift 5
  local env=()
  while [ "$1" != "--" ]; do
    env+=("$1")
    shift
  done
  shift
  cp "$config" "$lane_dir/before.cfg"

  env "${env[@]}" timeout 60 "$exe" "$@" &
  local pid=$!
  if [ "$outcome" = "no window" ]; then
    local box_id
    box_id=$(wait_for "$box")
    xdotool search --onlyvisible --name '^Brenmoor$' >/dev/null 2>&1 && fail "$what: the window opened"
    press "$box_id" Return
    expect_exit "$pid" 1
  else
    local window box_id
    window=$(wait_for Brenmoor)
    check_window "$what" "$window"
    types_text "$window" "$name"
    press "$window" alt+a
    box_id=$(wait_for "$box")
    press "$box_id" Return
    expect_exit "$pid" 0
  fi

  if [ "$outcome" = created ]; then
    { cat "$lane_dir/before.cfg" && printf '\n%s\n' "$expected"; } >"$lane_dir/expected.cfg"
    cmp -s "$config" "$lane_dir/expected.cfg" ||
      fail "$what: the configuration is not the one before with the alias appended:"$'\n'"$(diff "$lane_dir/expected.cfg" "$config" | cat -A | head -c 2000)"
  else
    cmp -s "$config" "$lane_dir/before.cfg" || fail "$what: a refused input changed the configuration"
  fi
  if [ -f "$lane_dir/first.reg" ]; then
    cmp -s "$store" "$lane_dir/first.reg" || fail "$what: the registry store changed"
  else
    cp "$store" "$lane_dir/first.reg"
  fi
  echo "ok: $what ($outcome)"
}

# Qt's own options in the arguments act on nothing: the window is this display's, titled as
# always and placed in the middle of the screen (not where -qwindowgeometry says).
check_window() {
  local what=$1 id=$2 x
  x=$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^X=//p')
  [ "$x" -gt 100 ] || fail "$what: the window stands at x=$x, not in the middle of the screen"
}

huge=/data
while [ ${#huge} -lt $((65536 - 9)) ]; do huge+=/f; done
huge=${huge:0:$((65536 - 9))}/shop.gdb
[ ${#huge} -eq 65536 ] || fail "the long path is ${#huge} bytes"

# Rows are dealt to the lanes in turn; each is kept as a line of shell words.
rows=0
row() {
  printf '%q ' "$@" >>"$work/lane$((rows % lanes)).rows"
  echo >>"$work/lane$((rows % lanes)).rows"
  rows=$((rows + 1))
}

#   what                             outcome    box          name       section as written                                   arguments
row "path of 64 KiB"                 refused    Error        HUGE       -                                                 -- "$huge"
row "line break in the path"         created    Information NL         "$(section '[NL]' '"/srv/new\nline.gdb"')"           -- $'/srv/new\nline.gdb'
row "tab in the path"                created    Information TAB        "$(section '[TAB]' '"/srv/tab\there.gdb"')"          -- $'/srv/tab\there.gdb'
row "other control characters"       created    Information CTL        "$(section '[CTL]' '"/srv/c\u0001\u001b\u007f.gdb"')" -- $'/srv/c\x01\x1b\x7f.gdb'
row "bytes that are not UTF-8"       "no window" Error       -          -                                                 -- $'/srv/caf\xe9.gdb'
row "parameter end in the path"      refused    Error        INJECT     -                                                 -- '/srv/a";SQLQRYMODE:"LOCAL.gdb'
row "markup in the path"             created    Information MARKUP     "$(section '[MARKUP]' '/srv/<b>bold</b>.gdb')"       -- '/srv/<b>bold</b>.gdb'
row "drive path"                     created    Information DRIVE      "$(section '[DRIVE]' 'C:\Data\Sales\shop.gdb')"      -- 'C:\Data\Sales\shop.gdb'
row "share path"                     created    Information SHARE      "$(section '[SHARE]' '"\\\\server\\share\\shop.gdb"')" -- '\\server\share\shop.gdb'
row "leading colon"                  created    Information COLON      "$(section '[COLON]' "$cwd/:shop.gdb")"           -- ':shop.gdb'
row "-platform offscreen"            created    Information PLATFORM   "$(section '[PLATFORM]' "$cwd/-platform")"        -- -platform offscreen
row "Qt options after the path"      created    Information OPTIONS    "$(section '[OPTIONS]' '/x/shop.gdb')"            -- /x/shop.gdb -reverse -qwindowgeometry 50x50+0+0 -qwindowtitle Hijacked
row 'name with ]'                    created    Information 'a]b'      "$(section '["a]b"]' '/srv/shop.gdb')"            -- /srv/shop.gdb
row 'name with ='                    created    Information 'a=b'      "$(section '["a=b"]' '/srv/shop.gdb')"            -- /srv/shop.gdb
row 'name with ;'                    created    Information 'a;b'      "$(section '[a;b]' '/srv/shop.gdb')"              -- /srv/shop.gdb
row 'name that starts with ;'        created    Information ';ab'      "$(section '[";ab"]' '/srv/shop.gdb')"            -- /srv/shop.gdb
row 'name with "'                    created    Information 'a"b'      "$(section '["a\"b"]' '/srv/shop.gdb')"           -- /srv/shop.gdb
row "empty name"                     refused    Error        ''         -                                                 -- /srv/shop.gdb
row "path code page 850 holds"     created    Information CP850      "$(section '[CP850]' '/srv/café.gdb')"            BRENMOOR_OEM_CP=850 -- '/srv/café.gdb'
row "path code page 850 cannot hold" refused    Error        EUROPATH   -                                                 BRENMOOR_OEM_CP=850 -- '/srv/€.gdb'

# A lane: its own display, home and stores, with an earlier alias and a comment of the
# user's in the configuration, which no row may touch.
run_lane() {
  local lane=$1 line
  lane_dir=$work/lane$lane
  mkdir -p "$lane_dir/home" "$lane_dir/data" "$lane_dir/config"
  export DISPLAY=${displays[$lane]} HOME=$lane_dir/home XDG_DATA_HOME=$lane_dir/data XDG_CONFIG_HOME=$lane_dir/config
  export BRENMOOR_ENGINE_CONFIG=$lane_dir/engine.cfg BRENMOOR_REGISTRY=$lane_dir/registry.reg
  config=$BRENMOOR_ENGINE_CONFIG
  store=$BRENMOOR_REGISTRY
  printf '%s\n; kept by hand\n[EARLIER]\nTYPE=INTRBASE\nSERVER NAME=/srv/earlier.gdb\n' \
    '# Brenmoor engine configuration, format 1' >"$config"
  cd "$cwd"
  while IFS= read -r line; do
    eval "run_row $line"
  done <"$work/lane$lane.rows"
  grep -qxF '[EARLIER]' "$config" || fail "the earlier alias is gone"
}

pids=()
for ((lane = 0; lane < lanes; lane++)); do
  run_lane "$lane" >"$work/lane$lane.log" 2>&1 &
  pids+=($!)
done
failed=0
for ((lane = 0; lane < lanes; lane++)); do
  wait "${pids[$lane]}" || failed=1
  cat "$work/lane$lane.log"
done
[ "$failed" -eq 0 ] || fail "a row failed (above)"
echo "PASS: $rows hostile inputs, each with the outcome written down before the run"
