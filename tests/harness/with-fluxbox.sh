#!/bin/sh
# with-fluxbox.sh PROGRAM [ARGUMENTS...]
# Runs PROGRAM on the X server of $DISPLAY (an xvfb-run session) under the
# fluxbox window manager, as a user's desktop has one: the manager is started
# first, with a home of its own so that it writes its default configuration
# (keys, menu, tool bar) there and not into the user's, and the program only
# once the manager manages the screen (it then names itself on the root
# window, which wmctrl reads); the manager ends with the program, whose exit
# status is returned.
. "$(dirname "$0")/wm-common.sh"
# fluxbox runs its wallpaper helper (fbsetbg -z) at its start and at every
# change of the screen's size; with no program installed to set a wallpaper
# the helper pops a message box in the middle of the screen, above every
# window standing there. The desktop's wallpaper is no part of what the
# tests look at: the helper found first does nothing.
mkdir "$dir/bin" && printf '#!/bin/sh\nexit 0\n' >"$dir/bin/fbsetbg" && chmod +x "$dir/bin/fbsetbg" || exit 1
HOME="$dir/home" PATH="$dir/bin:$PATH" fluxbox >"$dir/wm.log" 2>&1 &
wm=$!
name=fluxbox
. "$(dirname "$0")/managed-run.sh"
