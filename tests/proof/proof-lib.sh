# shellcheck shell=bash
# Shared by the proof scripts: fail, a scratch folder that goes on exit, the engine's texts
# as tests/support/EngineTexts.h spells them, and waiting for many processes at once.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The proof scripts' own scratch folder (display.sh makes its own for the program runs).
proof_scratch() {
  scratch=$(mktemp -d /tmp/brenmoor-proof.XXXXXX) || fail "cannot create a temporary folder"
  chmod 0755 "$scratch"
  trap 'chmod -R u+rwX "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
}

# engine_text NAME: the text of the constant NAME in EngineTexts.h.
engine_text() {
  local header
  header="$(dirname "${BASH_SOURCE[0]}")/../support/EngineTexts.h"
  sed -n "s/.* $1 = QStringLiteral(\"\\(.*\\)\");/\\1/p" "$header"
}

# wait_files PATTERN COUNT: waits until COUNT files match PATTERN (a glob).
wait_files() {
  local pattern=$1 count=$2
  timeout 120 bash -c "shopt -s nullglob; while f=($pattern); [ \${#f[@]} -lt $count ]; do sleep 0.05; done" ||
    fail "only some of $count processes got ready"
}

# now_ms: the time in milliseconds.
now_ms() {
  echo $(($(date +%s%N) / 1000000))
}
