#!/bin/sh
# with-metacity.sh PROGRAM [ARGUMENTS...]
# Runs PROGRAM on the X server of $DISPLAY (an xvfb-run session) under the
# metacity window manager, as a user's desktop has one: the manager is started
# first and the program only once the manager manages the screen (it then
# names itself on the root window, which wmctrl reads); the manager ends with
# the program, whose exit status is returned.
. "$(dirname "$0")/wm-common.sh"
# Its settings from their defaults, kept in memory: without a session bus the
# settings store would try to start one, and a test has none.
GSETTINGS_BACKEND=memory metacity --sm-disable --compositor=none >"$dir/wm.log" 2>&1 &
wm=$!
name=metacity
. "$(dirname "$0")/managed-run.sh"
