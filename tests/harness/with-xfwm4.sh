#!/bin/sh
# with-xfwm4.sh PROGRAM [ARGUMENTS...]
# Runs PROGRAM on the X server of $DISPLAY (an xvfb-run session) under the
# xfwm4 window manager with its compositor on, as a user's desktop has it:
# the manager is started first, with a home of its own and a session bus of
# its own (it reads its settings through that bus and does not start without
# one), and the program only once the manager manages the screen; the manager
# and its bus end with the program, whose exit status is returned.
. "$(dirname "$0")/wm-common.sh"
bus=""
trap '[ -n "$bus" ] && kill "$bus" 2>/dev/null; rm -rf "$dir"' EXIT
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
  3>"$dir/bus.address" 4>"$dir/bus.pid" || exit 1
bus=$(cat "$dir/bus.pid")
HOME="$dir/home" DBUS_SESSION_BUS_ADDRESS=$(cat "$dir/bus.address") \
  xfwm4 --compositor=on --vblank=off >"$dir/wm.log" 2>&1 &
wm=$!
name=xfwm4
. "$(dirname "$0")/managed-run.sh"
