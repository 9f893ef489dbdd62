#!/usr/bin/env bash
# The event sounds as a start with a file meets them, where no sound device exists: the start
# loads none of the sound libraries, pressing Create loads them off the window's road, the
# bell rings instead of the sound, and ALSA prints nothing on the terminal.
# Usage: sound-on-demand.sh <brenmoor> <bell_watch>
set -euo pipefail
source "$(dirname "$0")/../../support/display.sh"
exe=$(realpath "$1")
bell_watch=$(realpath "$2")
start_display --window-manager
# A default device on a card that does not exist: ALSA's errors, as on a machine without any.
printf 'pcm.!default { type hw card NoSuchCard }\n' >"$HOME/.asoundrc"
export CANBERRA_DRIVER=alsa GSETTINGS_BACKEND=memory

"$bell_watch" >"$work/bells" &
display_pids+=($!)
timeout 10 bash -c "until grep -q ready '$work/bells'; do sleep 0.05; done" || fail "bell_watch did not start"

# In no UTF-8 locale, as on a bare system: Qt 6.5 and later would say on stderr that they
# switch to one.
LANG='' LC_ALL=C timeout 60 "$exe" "$work/shop.gdb" 2>"$work/stderr" &
pid=$!
window=$(wait_window Brenmoor)
# The program itself, not the timeout that started it.
program=$(xdotool getwindowpid "$window")
[ "$(readlink "/proc/$program/exe")" = "$exe" ] || fail "the window belongs to process $program, not to $exe"
sound_libraries() { grep -oE 'lib(canberra|gio-2\.0|asound)\.so[^ ]*' "/proc/$program/maps" | sort -u || true; }
loaded=$(sound_libraries)
[ -z "$loaded" ] || fail "the start loaded sound libraries before any sound: $loaded"

press "$window" S H O P alt+a
box=$(wait_window Information)
timeout 10 bash -c "until grep -q bell '$work/bells'; do sleep 0.05; done" || fail "no bell rang for the box"
loaded=$(sound_libraries)
[[ $loaded == *libcanberra* ]] || fail "the bell rang without libcanberra being tried (loaded: $loaded)"
press "$box" Return
expect_exit "$pid" 0
[ ! -s "$work/stderr" ] || fail "the program printed: $(cat "$work/stderr")"
echo "PASS: no sound library before the first sound, the bell where none plays, nothing printed"
