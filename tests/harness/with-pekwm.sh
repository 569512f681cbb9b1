#!/bin/sh
# with-pekwm.sh PROGRAM [ARGUMENTS...]
# Runs PROGRAM on the X server of $DISPLAY (an xvfb-run session) under the
# pekwm window manager, as a user's desktop has one: the manager is started
# first, with a home of its own so that it writes its default configuration
# there and not into the user's, and the program only once the manager
# manages the screen (it then names itself on the root window, which wmctrl
# reads); the manager ends with the program, whose exit status is returned.
. "$(dirname "$0")/wm-common.sh"
HOME="$dir/home" pekwm >"$dir/wm.log" 2>&1 &
wm=$!
name=pekwm
. "$(dirname "$0")/managed-run.sh"
