# Shared by the tests that run a program as a user without rights (CI runs as root).
# Source it with bash, then call unprivileged_runner WORK: it sets the array `run` to the
# command prefix that switches to the user nobody (empty when not root: the caller's own
# user then owns nothing it is denied) and makes the sanitizers' suppressions readable from
# WORK, since the other user may not reach the source tree. Needs a `fail` function.

unprivileged_runner() {
  local work=$1
  run=()
  if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || fail "setpriv is missing (util-linux)"
    id nobody >/dev/null 2>&1 || fail "there is no user nobody"
    run=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups --)
    # Make sure the switch really took effect before trusting any result.
    [ "$(timeout 30 "${run[@]}" id -u)" = "$(id -u nobody)" ] || fail "setpriv did not switch to nobody"
  fi
  if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]+) ]] && [ -f "${BASH_REMATCH[1]}" ]; then
    cp "${BASH_REMATCH[1]}" "$work/lsan.supp"
    chmod 0644 "$work/lsan.supp"
    export LSAN_OPTIONS=${LSAN_OPTIONS/${BASH_REMATCH[1]}/$work/lsan.supp}
  fi
}
