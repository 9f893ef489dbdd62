#!/usr/bin/env bash
# The bash completion of brenmoor-aliases, driven as bash drives it: the line and its words
# (split where bash splits them, at "=" and ":" too) set, the function called, and what it
# offers compared one by one. The names come from the tool, with the file --config names.
# Usage: completion.sh <brenmoor-aliases.bash-completion> <brenmoor-aliases>
set -euo pipefail
completion=$(realpath "$1")
tool=$(realpath "$2")
framework=/usr/share/bash-completion/bash_completion
[ -r "$framework" ] || { echo "FAIL: bash-completion is missing (scripts/bootstrap test installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$(dirname "$tool"):$PATH" LC_ALL=C.UTF-8
mkdir -p "$work/some dir"
export BRENMOOR_ENGINE_CONFIG="$work/engine.cfg"
cat >"$BRENMOOR_ENGINE_CONFIG" <<'EOF'
# Brenmoor engine configuration, format 1
[Shop floor]
TYPE=INTRBASE
[shopkeeper's]
TYPE=INTRBASE
[Αρχείο "2001"]
TYPE=INTRBASE
[Sales]
TYPE=INTRBASE
["tab\there"]
TYPE=INTRBASE
[db:prod]
TYPE=INTRBASE
EOF
other="$work/some dir/other.cfg"
printf '# Brenmoor engine configuration, format 1\n[Other $HOME]\nTYPE=INTRBASE\n' >"$other"

failures=0
# check LINE WORD... :: OFFER...: completes at the end of LINE, whose words (the last one
# under the cursor) are WORD...; the offers must be OFFER..., in that order.
check() {
  local line=$1 words=() expected=() got
  shift
  while [[ $1 != '::' ]]; do
    words+=("$1")
    shift
  done
  shift
  expected=("$@")
  got=$(bash -c '
    source "$1"
    source "$2"
    COMP_LINE=$3 COMP_POINT=${#3}
    shift 3
    COMP_WORDS=("$@") COMP_CWORD=$(($# - 1))
    _brenmoor_aliases brenmoor-aliases "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$framework" "$completion" "$line" "${words[@]}")
  local want=""
  [ ${#expected[@]} -eq 0 ] || want=$(printf '%s\n' "${expected[@]}")
  if [ "$got" != "$want" ]; then
    echo "FAIL: [$line]"$'\n'"  offered:"$'\n'"$got"$'\n'"  expected:"$'\n'"$want" >&2
    failures=$((failures + 1))
  fi
}

# The commands, then the options: before a command every one, after it those it takes.
check 'brenmoor-aliases ' brenmoor-aliases '' :: list show remove test add path
check 'brenmoor-aliases s' brenmoor-aliases s :: show
check 'brenmoor-aliases --' brenmoor-aliases -- :: --config --help --version --json --all --test --user --passthru \
  --qrymode
check 'brenmoor-aliases remove --' brenmoor-aliases remove -- :: --config --help --version
check 'brenmoor-aliases test --' brenmoor-aliases test -- :: --config --help --version --json --all

# Every name that can be typed, each quoted into one word; the one with a tab cannot be.
check 'brenmoor-aliases remove ' brenmoor-aliases remove '' :: \
  'Shop\ floor' "shopkeeper\\'s" 'Αρχείο\ \"2001\"' Sales db:prod
# Letter case ignored, Greek included.
check 'brenmoor-aliases show sh' brenmoor-aliases show sh :: 'Shop\ floor' "shopkeeper\\'s"
check 'brenmoor-aliases show ΑΡΧ' brenmoor-aliases show ΑΡΧ :: 'Αρχείο\ \"2001\"'
# What is typed already is read as the shell reads it: a backslash, an open quote (the
# offer then goes inside that quote, which the line editor closes).
check 'brenmoor-aliases show Shop\ f' brenmoor-aliases show 'Shop\ f' :: 'Shop\ floor'
check 'brenmoor-aliases show "αρ' brenmoor-aliases show '"αρ' :: 'Αρχείο \"2001\"'
check "brenmoor-aliases show 'shopk" brenmoor-aliases show "'shopk" :: "shopkeeper'\\''s"
# The line editor replaces only what follows the colon.
check 'brenmoor-aliases show db:p' brenmoor-aliases show db : p :: prod
# One name only, after options too; none for list or path.
check 'brenmoor-aliases show --json S' brenmoor-aliases show --json S :: 'Shop\ floor' "shopkeeper\\'s" Sales
check 'brenmoor-aliases show Sales ' brenmoor-aliases show Sales '' ::
check 'brenmoor-aliases test s' brenmoor-aliases test s :: 'Shop\ floor' "shopkeeper\\'s" Sales
check 'brenmoor-aliases test Sales ' brenmoor-aliases test Sales '' ::
check 'brenmoor-aliases list ' brenmoor-aliases list '' ::
check 'brenmoor-aliases path ' brenmoor-aliases path '' ::

# add: its options, and their values from the tool, quoted, letter case ignored as the tool
# ignores it, after "--passthru " and "--passthru=" alike.
check 'brenmoor-aliases add --' brenmoor-aliases add -- :: --config --help --version --test --user --passthru --qrymode
check 'brenmoor-aliases add --passthru ' brenmoor-aliases add --passthru '' :: \
  'NOT\ SHARED' 'SHARED\ AUTOCOMMIT' 'SHARED\ NOAUTOCOMMIT'
check 'brenmoor-aliases add --passthru sh' brenmoor-aliases add --passthru sh :: 'SHARED\ AUTOCOMMIT' 'SHARED\ NOAUTOCOMMIT'
check 'brenmoor-aliases add --passthru "shared n' brenmoor-aliases add --passthru '"shared n' :: 'SHARED NOAUTOCOMMIT'
check 'brenmoor-aliases add --passthru=no' brenmoor-aliases add --passthru = no :: 'NOT\ SHARED'
check 'brenmoor-aliases add Shop --qrymode ' brenmoor-aliases add Shop --qrymode '' :: LOCAL SERVER
check 'brenmoor-aliases add --qrymode=s' brenmoor-aliases add --qrymode = s :: SERVER
check 'brenmoor-aliases add --user ' brenmoor-aliases add --user '' :: sysdba
# A new name offers nothing (no alias name of the file); the database is a file, also after an
# option's value, which is no operand.
check 'brenmoor-aliases add S' brenmoor-aliases add S ::
check "brenmoor-aliases add --qrymode LOCAL Shop $work/engine.c" \
  brenmoor-aliases add --qrymode LOCAL Shop "$work/engine.c" :: "$work/engine.cfg"
check "brenmoor-aliases add Shop $work/engine.cfg " brenmoor-aliases add Shop "$work/engine.cfg" '' ::

# --config, in both forms and quoted: the names come from that file.
check "brenmoor-aliases --config \"$other\" show " brenmoor-aliases --config "\"$other\"" show '' :: \
  "Other\\ \\\$HOME"
check "brenmoor-aliases --config=${other// /\\ } remove O" \
  brenmoor-aliases --config = "${other// /\\ }" remove O :: "Other\\ \\\$HOME"
check "brenmoor-aliases remove --config '$other' o" brenmoor-aliases remove --config "'$other'" o :: \
  "Other\\ \\\$HOME"
# A file that is not there offers nothing (the tool's error is not shown).
check 'brenmoor-aliases --config /nowhere.cfg show ' brenmoor-aliases --config /nowhere.cfg show '' ::
# The file itself, after "--config " and "--config=".
check "brenmoor-aliases --config $work/engine.c" brenmoor-aliases --config "$work/engine.c" :: "$work/engine.cfg"
check "brenmoor-aliases --config=$work/engine.c" brenmoor-aliases --config = "$work/engine.c" :: "$work/engine.cfg"

[ "$failures" -eq 0 ] || { echo "FAIL: $failures completion cases" >&2; exit 1; }
echo "PASS: bash completion"
