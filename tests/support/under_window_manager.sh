#!/usr/bin/env bash
# Runs a command on a desktop of its own, as the installer's: a virtual X
# display (VARNELIS_TEST_SCREEN, 1024x768 unless told), a window manager
# (VARNELIS_TEST_WM: openbox unless told, or xfwm4) and a panel that reserves
# 30 pixels at the bottom. The command runs on Qt's X11 platform, told the
# window manager's process id in VARNELIS_TEST_WM_PID (a test may hold the
# manager stopped a while); its exit status is this script's.
#
#   under_window_manager.sh <desktop_panel program> <command> [arguments...]
set -euo pipefail
panel=$1
shift
screen=${VARNELIS_TEST_SCREEN:-1024x768}
manager=${VARNELIS_TEST_WM:-openbox}

work=$(mktemp -d)
started=()
finish() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT

# Waits up to 30 s for a file to hold a line; fails when the process that
# writes it has ended first, with what the desktop's programs said.
await_line() {
  local file=$1 pid=$2 what=$3
  for _ in $(seq 300); do
    [ -s "$file" ] && grep -q . "$file" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "under_window_manager: $what did not start" >&2
  tail -n 20 "$work"/*.log >&2 2>/dev/null || true
  exit 1
}

# The server picks a free display and writes its number once it listens.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
await_line "$work/display" "${started[-1]}" "Xvfb"
export DISPLAY=":$(head -n1 "$work/display")"

case $manager in
  openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
  xfwm4)
    # xfwm4 reads its settings from xfconf, reached on a session bus of
    # the run's own; the services the bus starts end with it.
    dbus-daemon --session --nofork --print-address=4 4>"$work/bus" &
    started+=($!)
    await_line "$work/bus" "${started[-1]}" "the session bus"
    export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus") NO_AT_BRIDGE=1
    xfwm4 --compositor=off --sm-client-disable >"$work/wm.log" 2>&1 &
    ;;
  *) echo "under_window_manager: unknown window manager $manager" >&2; exit 1 ;;
esac
started+=($!)
export VARNELIS_TEST_WM_PID=$!

# The panel waits for the window manager, then for its room in the work area.
"$panel" >"$work/panel" &
started+=($!)
await_line "$work/panel" "${started[-1]}" "the panel"

QT_QPA_PLATFORM=xcb "$@"
