#!/bin/sh
# with-awesome.sh PROGRAM [ARGUMENTS...]
# Runs PROGRAM on the X server of $DISPLAY (an xvfb-run session) under the
# awesome window manager with the default setup its distribution ships (a
# bar at the top of the screen taking it from the work area, a title bar on
# every window, and dialogs floating over the tiled windows), as a new
# user's desktop has it: the manager is started first, with a home of its
# own so that it reads no user's configuration, and the program only once
# the manager manages the screen (it then names itself on the root window,
# which wmctrl reads) and shows its bar; the manager ends with the program, whose exit status
# is returned.
. "$(dirname "$0")/wm-common.sh"
HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" awesome >"$dir/wm.log" 2>&1 &
wm=$!
name=awesome
# The bar shows a moment after the manager names itself: a second shown
# window of the manager's beside its check window.
ready='[ "$(xdotool search --onlyvisible --class awesome 2>/dev/null | wc -l)" -ge 2 ]'
. "$(dirname "$0")/managed-run.sh"
