#!/usr/bin/env bash
# Runs one test command in a session of its own, so tests can run side by side:
# a private D-Bus session bus always, and with --display an X server (Xvfb on a
# display number it picks itself) with the openbox window manager.
set -euo pipefail

want_display=0
if [[ ${1:-} == --display ]]; then
  want_display=1
  shift
fi
[[ ${1:-} == -- ]] && shift

workdir=$(mktemp -d "${TMPDIR:-/tmp}/ovl-session-XXXXXX")
pids=()
# Run by the trap below.
# shellcheck disable=SC2317
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$workdir"
}
trap cleanup EXIT

if ((want_display)); then
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$workdir/display" 2>"$workdir/xvfb.log" &
  pids+=($!)
  for _ in $(seq 200); do
    [[ -s $workdir/display ]] && break
    sleep 0.05
  done
  if [[ ! -s $workdir/display ]]; then
    echo "test-session: Xvfb did not start" >&2
    cat "$workdir/xvfb.log" >&2
    exit 1
  fi
  DISPLAY=":$(tr -d '\n' <"$workdir/display")"
  export DISPLAY
  export OVL_TEST_REQUIRE_DISPLAY=1
  unset WAYLAND_DISPLAY
  openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
  pids+=($!)
  # Windows mapped before the window manager runs would not be managed.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  # A key a test presses stays down as long as a busy machine takes to send its
  # release; with the server's key repeat on, that typed it twice.
  xset r off
  # xdotool types a letter the keymap lacks by binding it to a spare key for the
  # moment of the key and unbinding it at once; a client that reads the keymap
  # a little late sees no letter at all. The letters tests type beyond ASCII
  # keep keys of their own, as on a keyboard that has them.
  spare=$(xmodmap -pke | awk 'NF == 3 && $2 > 8 && !spare { spare = $2 } END { print spare }')
  if [[ -n $spare ]]; then xmodmap -e "keycode $spare = egrave Egrave"; fi
fi

# Never let a test reach the user's own bus or start one through X11 autolaunch.
unset DBUS_SESSION_BUS_ADDRESS
status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
