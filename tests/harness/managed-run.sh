# managed-run.sh, sourced by the with-<manager>.sh scripts once they have
# started their window manager in the background: $wm is its process, $name
# the name it gives itself on the root window (which wmctrl reads), $dir the
# script's own folder holding the manager's log as "$dir/wm.log". Waits until
# the manager manages the screen, then runs the program of the script's
# arguments and ends the manager with it (end-with-manager.sh). A script
# may set $ready to a command that succeeds once the manager's desktop is
# whole (its bar shown): the program starts only then.
managing=false
. "$(dirname "$0")/wait-until.sh"
wait_until 'wmctrl -m 2>/dev/null | grep -qi "^Name: $name" && eval "${ready:-true}"' "$wm" && managing=true
if [ "$managing" != true ]; then
  echo "$name did not take the screen" >&2
  cat "$dir/wm.log" >&2
  kill "$wm" 2>/dev/null
  exit 1
fi
. "$(dirname "$0")/end-with-manager.sh"
