#!/bin/sh
# with-metacity.sh PROGRAM [ARGUMENTS...]
# Runs PROGRAM on the X server of $DISPLAY (an xvfb-run session) under the
# metacity window manager, as a user's desktop has one: the manager is started
# first and the program only once the manager manages the screen (it then
# names itself on the root window, which wmctrl reads); the manager ends with
# the program, whose exit status is returned.
set -u
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
# Its settings from their defaults, kept in memory: without a session bus the
# settings store would try to start one, and a test has none.
GSETTINGS_BACKEND=memory metacity --sm-disable --compositor=none >"$dir/metacity.log" 2>&1 &
wm=$!
managing=false
# Up to a minute on a loaded machine; metacity failing to start ends the wait.
i=0
while [ $i -lt 1200 ]; do
  if wmctrl -m >/dev/null 2>&1; then
    managing=true
    break
  fi
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.05
  i=$((i + 1))
done
if [ "$managing" != true ]; then
  echo "metacity did not take the screen" >&2
  cat "$dir/metacity.log" >&2
  kill "$wm" 2>/dev/null
  exit 1
fi
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
