#!/bin/sh
# with-tint2.sh PROGRAM [ARGUMENTS...]
# Runs PROGRAM on the X server of $DISPLAY under a window manager already
# running there (with-<manager>.sh runs this script) beside the tint2 panel
# with the default setup its distribution ships (a bar of 30 px along the
# screen's bottom edge, kept from the windows by a strut), as a new user's
# desktop has it: the panel is started with a home of its own so that it
# reads no user's configuration, and the program only once the window
# manager has taken the panel's strut from the work area; the panel ends
# with the program, whose exit status is returned.
. "$(dirname "$0")/wm-common.sh"
HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" tint2 >"$dir/tint2.log" 2>&1 &
panel=$!
# The desktop's height and its work area's, as wmctrl reads them from the
# root window ("DG: 1024x768 ... WA: 0,0 1024x738").
heights() {
  wmctrl -d 2>/dev/null | sed -n 's/.*DG: *[0-9]*x\([0-9]*\).*WA: *[0-9-]*,[0-9-]* *[0-9]*x\([0-9]*\).*/\1 \2/p' | head -n 1
}
# The work area shorter than the desktop: the panel's strut is taken.
strut_taken() {
  read -r desktop work <<EOF
$(heights)
EOF
  [ -n "$work" ] && [ "$work" -lt "$desktop" ]
}
. "$(dirname "$0")/wait-until.sh"
taken=false
wait_until strut_taken "$panel" && taken=true
if [ "$taken" != true ]; then
  echo "tint2's strut was not taken from the work area ($(wmctrl -d 2>&1 | head -n 1))" >&2
  cat "$dir/tint2.log" >&2
  kill "$panel" 2>/dev/null
  exit 1
fi
"$@"
status=$?
kill "$panel" 2>/dev/null
wait "$panel" 2>/dev/null
exit $status
