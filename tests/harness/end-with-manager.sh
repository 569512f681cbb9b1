# end-with-manager.sh, sourced by the with-<manager>.sh scripts once their
# window manager ($wm, its process) manages the screen: runs the program of
# the script's arguments, ends the manager with it and exits with the
# program's status. The program hears the manager's process as
# VORLANE_TEST_WINDOW_MANAGER_PID (a test may hold the manager still, as a
# busy machine does).
VORLANE_TEST_WINDOW_MANAGER_PID="$wm" "$@"
status=$?
# fluxbox now and then never ends after SIGTERM (it waits on a lock forever;
# seen after the screen changed size): a manager still there after five
# seconds is killed, so that the test's run ends. The watchdog holds none of
# the run's output open.
kill "$wm" 2>/dev/null
(sleep 5; kill -KILL "$wm") >/dev/null 2>&1 &
watchdog=$!
wait "$wm" 2>/dev/null
kill "$watchdog" 2>/dev/null
exit $status
