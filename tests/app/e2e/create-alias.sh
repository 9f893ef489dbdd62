#!/usr/bin/env bash
# The road of a user: type an alias name, Alt+A, Enter on "Alias Created.", exit code 0,
# and the engine's configuration holding the alias with its four parameters in order.
# Then the same name again: "The alias name already exists." as a warning. Then
# brenmoor-aliases removes it, and the window creates it once more.
# Usage: create-alias.sh <brenmoor> <brenmoor-aliases>
set -euo pipefail
source "$(dirname "$0")/../../support/display.sh"
exe=$(realpath "$1")
aliases=$(realpath "$2")
start_display --window-manager
db="$work/some dir/shop.gdb"

create() {
  local title=$1
  timeout 60 "$exe" "$db" &
  pid=$!
  window=$(wait_window Brenmoor)
  press "$window" S H O P alt+a
  box=$(wait_window "$title")
  press "$box" Return
  expect_exit "$pid" 0
}

create Information
expected="[SHOP]
TYPE=INTRBASE
SERVER NAME=$db
USER NAME=sysdba
SQLPASSTHRU MODE=SHARED NOAUTOCOMMIT
SQLQRYMODE=SERVER"
config=$(cat "$BRENMOOR_ENGINE_CONFIG")
[[ "$config" == *"$expected"* ]] || fail "the configuration does not hold the alias:"$'\n'"$config"

cp "$BRENMOOR_ENGINE_CONFIG" "$work/before.cfg"
create Warning
cmp -s "$BRENMOOR_ENGINE_CONFIG" "$work/before.cfg" || fail "a refused alias changed the configuration"

timeout 30 "$aliases" remove shop || fail "brenmoor-aliases could not remove the alias"
[ -z "$("$aliases" list)" ] || fail "the alias is still listed: $("$aliases" list)"
create Information
[[ "$(cat "$BRENMOOR_ENGINE_CONFIG")" == *"$expected"* ]] || fail "the alias was not created again"
echo "PASS: alias created, the same name refused, removed, and created again"
