#!/bin/sh
# with-icewm.sh PROGRAM [ARGUMENTS...]
# Runs PROGRAM on the X server of $DISPLAY (an xvfb-run session) under the
# icewm window manager, as a user's desktop has one: the manager is started
# first, with a home of its own so that it reads no user's preferences, and
# the program only once the manager manages the screen (it then names itself
# on the root window, which wmctrl reads); the manager ends with the program,
# whose exit status is returned. icewm keeps a task bar at the bottom of the
# screen, so the work area is smaller than the screen.
. "$(dirname "$0")/wm-common.sh"
HOME="$dir/home" icewm >"$dir/wm.log" 2>&1 &
wm=$!
name=icewm
. "$(dirname "$0")/managed-run.sh"
