#!/bin/sh
# with-sway.sh PROGRAM [ARGUMENTS...]
# Runs PROGRAM under a Wayland compositor of its own, sway on its headless
# backend (software rendering, one output of 1280x1024), as a user's
# Wayland session has one: WAYLAND_DISPLAY and SWAYSOCK name it, and
# Xwayland serves what needs X. sway refuses to run as root: as root, it
# runs as the unprivileged user nobody, in a folder of its own that the
# program (root) reaches. The compositor ends with the program, whose exit
# status is returned.
. "$(dirname "$0")/wm-common.sh"
# sway, not root, reaches its folder inside the script's own.
chmod 711 "$dir" || exit 1
run="$dir/run"
mkdir -m 700 "$run" || exit 1
mkfifo "$run/ready" || exit 1
cat >"$run/config" <<CONFIG
output HEADLESS-1 resolution 1280x1024 position 0 0
xwayland enable
exec echo managing > "$run/ready"
CONFIG
as=""
if [ "$(id -u)" = 0 ]; then
  chown -R nobody "$run" || exit 1
  as="setpriv --reuid=nobody --regid=nogroup --clear-groups"
fi
XDG_RUNTIME_DIR="$run" HOME="$dir/home" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  $as sway -c "$run/config" >"$dir/sway.log" 2>&1 &
wm=$!
# Blocks until the start-up command writes; sway failing to start ends the wait.
if ! timeout 60 sh -c "read line < \"$run/ready\""; then
  echo "sway did not start" >&2
  cat "$dir/sway.log" >&2
  kill "$wm" 2>/dev/null
  exit 1
fi
XDG_RUNTIME_DIR="$run"
WAYLAND_DISPLAY=$(cd "$run" && ls wayland-* | grep -v lock | head -n 1)
SWAYSOCK=$(ls "$run"/sway-ipc.*.sock | head -n 1)
export XDG_RUNTIME_DIR WAYLAND_DISPLAY SWAYSOCK
# What needs X (xdotool has no use here) gets sway's Xwayland, once it runs.
unset DISPLAY
. "$(dirname "$0")/end-with-manager.sh"
