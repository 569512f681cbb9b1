#!/bin/sh
# with-metacity.sh PROGRAM [ARGUMENTS...]
# Runs PROGRAM on the X server of $DISPLAY (an xvfb-run session) under the
# metacity window manager with its default settings, as a user's desktop has
# it: the manager is started first and the program only once the manager
# manages the screen (it has announced itself on the root window); the
# manager ends with the program, whose exit status is returned.
set -u
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
# Settings of its own, in memory: nothing read from or written to the user's.
GSETTINGS_BACKEND=memory metacity --sm-disable >"$dir/metacity.log" 2>&1 &
wm=$!
# metacity has no start-up command: it manages the screen once its check
# window is named on the root window (wmctrl finds it).
managing() {
  wmctrl -m >/dev/null 2>&1
}
tries=0
until managing; do
  if ! kill -0 "$wm" 2>/dev/null || [ $tries -ge 600 ]; then
    echo "metacity did not take the screen" >&2
    cat "$dir/metacity.log" >&2
    kill "$wm" 2>/dev/null
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.1
done
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
