#!/bin/sh
# with-desktop-dpi.sh DPI PROGRAM [ARGUMENTS...]
# Runs PROGRAM on the X server of $DISPLAY (an xvfb-run session) with the
# desktop's scale set as a desktop's settings set it, in the server's
# resources (Xft.dpi: 192 is 200 %); PROGRAM's exit status is returned.
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 DPI PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
dpi=$1
shift
echo "Xft.dpi: $dpi" | xrdb -merge || exit 1
exec "$@"
