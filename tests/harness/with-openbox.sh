#!/bin/sh
# with-openbox.sh PROGRAM [ARGUMENTS...]
# Runs PROGRAM on the X server of $DISPLAY (an xvfb-run session) under the
# openbox window manager, as a user's desktop has one: the manager is started
# first and the program only once the manager manages the screen (openbox runs
# its start-up command after it has taken the screen); the manager ends with
# the program, whose exit status is returned.
. "$(dirname "$0")/wm-common.sh"
mkfifo "$dir/ready" || exit 1
# The default configuration of the distribution, without a session manager.
openbox --sm-disable --startup "sh -c 'echo managing > \"$dir/ready\"'" >"$dir/openbox.log" 2>&1 &
wm=$!
# Blocks until the start-up command writes; openbox failing to start ends the wait.
if ! timeout 60 sh -c "read line < \"$dir/ready\""; then
  echo "openbox did not take the screen" >&2
  cat "$dir/openbox.log" >&2
  kill "$wm" 2>/dev/null
  exit 1
fi
. "$(dirname "$0")/end-with-manager.sh"
