# shellcheck shell=bash disable=SC2154 # $work, $probe and $aliases come from the sourcing script
# Whole programs run in rounds, for bench/startup/run and bench/startup/compare. Source it
# after tests/support/display.sh, with $probe (brenmoor_startup_probe) and $aliases
# (brenmoor-aliases) set. Each run of program NAME appends "wall processor memory" (ms, ms,
# KiB; "-" where not measured) to $work/NAME.runs.

names=() fresh=() commands=()
# program NAME FRESH COMMAND...: FRESH is an engine configuration (.cfg) or an odbc.ini (.ini)
# copied into the program's home before each of its runs (not timed), or -. A command that
# is not the probe is timed here, from its start to its end.
program() {
  names+=("$1") fresh+=("$2")
  local IFS=$'\x1f'
  commands+=("${*:3}")
}

# alt_a NAME FRESH PROGRAM ARGUMENTS...: the time from Alt+A ("Create Alias") to the box titled
# "Information", once the window is up and a new alias name is typed into its focused field.
alt_a() {
  program "$1" "$2" "$probe" --type newalias --then-press alt+a --until Information Brenmoor "${@:3}"
}

# One run of program i. Each program has a home and stores of its own, so that none finds
# another's files.
run_once() {
  local i=$1 home=$work/homes/${names[$1]} command
  IFS=$'\x1f' read -ra command <<<"${commands[$i]}"
  mkdir -p "$home"
  case ${fresh[$i]} in
    *.cfg) cp "${fresh[$i]}" "$home/engine.cfg" ;;
    *.ini) cp "${fresh[$i]}" "$home/odbc.ini" ;;
  esac
  (
    export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
      BRENMOOR_REGISTRY=$home/registry.reg BRENMOOR_ENGINE_CONFIG=$home/engine.cfg \
      ODBCSYSINI=$home ODBCINI=$home/user-odbc.ini
    if [ "${command[0]}" = "$probe" ]; then
      timeout 120 "${command[@]}"
    else
      # Microseconds, without the locale's decimal point.
      start=${EPOCHREALTIME/[^0-9]/}
      timeout 600 "${command[@]}" >/dev/null
      took=$((${EPOCHREALTIME/[^0-9]/} - start))
      printf '%d.%03d - -\n' $((took / 1000)) $((took % 1000))
    fi
  ) >>"$work/${names[$i]}.runs" || fail "${names[$i]} failed: ${command[*]}"
}

# run_rounds RUNS: rounds that run every program once, in a new order each time, so that a
# change in the machine's load falls on all of them alike. The 3 warm-up rounds bring each
# home's desktop in line and fill the caches: what is measured is every start after the first.
run_rounds() {
  local round i name
  for round in $(seq -2 "$1"); do
    for i in $(shuf -e "${!names[@]}"); do
      run_once "$i"
    done
    if [ "$round" -eq 0 ]; then
      for name in "${names[@]}"; do : >"$work/$name.runs"; done
    fi
  done
}

# aliases_fixture N FILE: an engine configuration of N aliases. brenmoor-aliases makes the
# first, so that the file starts as the engine writes it; the rest follow in the same form.
aliases_fixture() {
  local n=$1 file=$2
  rm -f "$file"
  BRENMOOR_ENGINE_CONFIG=$file timeout 30 "$aliases" add KEEP00000 /srv/data/keep00000.gdb ||
    fail "brenmoor-aliases could not make $file"
  awk -v n="$n" 'BEGIN { for (i = 1; i < n; i++) printf "\n[KEEP%05d]\nTYPE=INTRBASE\nSERVER NAME=/srv/data/keep%05d.gdb\nUSER NAME=sysdba\nSQLPASSTHRU MODE=SHARED NOAUTOCOMMIT\nSQLQRYMODE=SERVER\n", i, i }' >>"$file"
  [ "$(timeout 30 "$aliases" --config "$file" list | wc -l)" -eq "$n" ] || fail "$file does not hold $n aliases"
}

# created NAME N: the last run of NAME added the alias typed by alt_a to the N of its fixture,
# so that its figures timed the work and not a refusal.
created() {
  local config=$work/homes/$1/engine.cfg
  if ! grep -qx '\[newalias\]' "$config" || [ "$(grep -c '^\[' "$config")" -ne $(($2 + 1)) ]; then
    fail "$1 did not create its alias"
  fi
}

# The median of a list of numbers on standard input.
median() {
  sort -g | awk '{v[NR] = $1} END {printf "%.1f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
# quantile Q: the Q-quantile of numbers on standard input, between the two nearest.
quantile() {
  sort -g | awk -v q="$1" '{v[NR] = $1} END {h = (NR - 1) * q + 1; l = int(h); printf "%.3f\n", v[l] + (h - l) * (v[l + 1] - v[l])}'
}
# stats name: the median and standard deviation of the wall time and the median processor
# time, in ms, and the median peak memory in MiB.
stats() {
  local f=$work/$1.runs
  echo "$(cut -d' ' -f1 "$f" | median)" \
    "$(awk '{s += $1; ss += $1 * $1} END {printf "%.1f", sqrt(ss / NR - (s / NR) ^ 2)}' "$f")" \
    "$(cut -d' ' -f2 "$f" | median)" "$(awk '{print $3 / 1024}' "$f" | median)"
}
# paired a b: the medians of the differences a - b run by run (the same round: a change in the
# machine's load between rounds falls out) of the wall time, processor time and peak memory.
paired() {
  local column
  for column in 1 2 3; do
    paste -d' ' "$work/$1.runs" "$work/$2.runs" |
      awk -v c="$column" '{d = $c - $(c + 3); print c == 3 ? d / 1024 : d}' | median
  done | paste -sd' '
}
# The floor's median q with the median difference d, over q.
ratio() { awk -v q="$1" -v d="$2" 'BEGIN {printf "%.2f", (q + d) / q}'; }
signed() { awk -v d="$1" 'BEGIN {v = sprintf("%.1f", d); if (v == "-0.0") v = "0.0"; printf "%s%s", v ~ /^-/ ? "" : "+", v}'; }
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
# 10000 as 10,000.
thousands() { sed -E ':a; s/([0-9])([0-9]{3})\b/\1,\2/; ta' <<<"$1"; }
