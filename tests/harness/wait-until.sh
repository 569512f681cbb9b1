# wait-until.sh, sourced by the harness scripts that start a server, a
# window manager or a panel in the background and must wait for it.
#
# wait_until CONDITION PID: evaluates CONDITION every 50 ms until it
# succeeds (status 0), for up to a minute on a loaded machine; ends sooner,
# with status 1, once process PID has ended (what was started failed).
wait_until() {
  _wait_i=0
  while [ $_wait_i -lt 1200 ]; do
    eval "$1" && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.05
    _wait_i=$((_wait_i + 1))
  done
  return 1
}
