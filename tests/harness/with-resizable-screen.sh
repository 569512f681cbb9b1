#!/bin/sh
# with-resizable-screen.sh WIDTHxHEIGHT PROGRAM [ARGUMENTS...]
# Runs PROGRAM on an X server whose screen can change size while it runs, as
# a laptop's does when it leaves its monitor: a nested server (Xephyr, with
# RandR) of WIDTHxHEIGHT in a window on the X server of $DISPLAY (an xvfb-run
# session, whose own screen cannot be resized). PROGRAM gets the nested
# server as $DISPLAY; `xrandr -s 1024x768` there shrinks the screen. PROGRAM
# may be one of the with-<manager>.sh scripts, which starts a window manager
# on the nested server first. The server ends with PROGRAM, whose exit
# status is returned.
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 WIDTHxHEIGHT PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
size=$1
shift
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
# The server picks a free display itself and writes its number once it
# takes connections.
Xephyr -displayfd 3 -screen "$size" -resizeable -ac -nolisten tcp -noreset \
  3>"$dir/display" >"$dir/xephyr.log" 2>&1 &
server=$!
display=
. "$(dirname "$0")/wait-until.sh"
wait_until 'display=$(head -n 1 "$dir/display" 2>/dev/null); [ -n "$display" ]' "$server"
if [ -z "$display" ]; then
  echo "the nested X server did not start" >&2
  cat "$dir/xephyr.log" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
