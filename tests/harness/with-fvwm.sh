#!/bin/sh
# with-fvwm.sh PROGRAM [ARGUMENTS...]
# Runs PROGRAM on the X server of $DISPLAY (an xvfb-run session) under the
# fvwm window manager with the default setup its distribution ships (a panel
# at the screen's right edge; the decoration requests of windows not
# honoured, so every window wears fvwm's title bar), as a new user's desktop
# has it: the manager is started first, with a home of its own so that it
# reads no user's configuration, and the program only once the manager
# manages the screen (it then names itself on the root window, which wmctrl
# reads); the manager ends with the program, whose exit status is returned.
. "$(dirname "$0")/wm-common.sh"
HOME="$dir/home" fvwm >"$dir/wm.log" 2>&1 &
wm=$!
name=fvwm
. "$(dirname "$0")/managed-run.sh"
