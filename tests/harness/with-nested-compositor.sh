#!/bin/sh
# with-nested-compositor.sh COMPOSITOR PROGRAM [ARGUMENTS...]
# Runs PROGRAM in a Wayland session of its own, as a user's desktop session
# has one, under COMPOSITOR (kwin, mutter, gnome-shell or weston) on that
# compositor's own X11 backend: its output is one window filling the X
# server of $DISPLAY (an xvfb-run session), which shows what the compositor
# draws and takes the pointer and keys xdotool gives it. WAYLAND_DISPLAY names the
# session and VORLANE_TEST_COMPOSITOR the compositor; DISPLAY stays the X
# server's. The compositor ends with the program, whose exit status is
# returned. Exits with 77 (skipped) where the compositor is not installed.
compositor=$1
shift
. "$(dirname "$0")/wm-common.sh"
. "$(dirname "$0")/wait-until.sh"
run="$dir/run"
mkdir -m 700 "$run" || exit 1
socket=wayland-test
# The output as large as the X screen.
size=$(xrandr --current 2>/dev/null | sed -n 's/.* current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')
[ -n "$size" ] || size=1280x1024
log="$dir/$compositor.log"
export XDG_RUNTIME_DIR="$run"
case "$compositor" in
kwin)
  command -v kwin_wayland >/dev/null || exit 77
  # The installed binary carries a file capability, which a sandbox may
  # refuse to run; a plain copy runs the same.
  cp "$(command -v kwin_wayland)" "$dir/kwin_wayland" || exit 1
  HOME="$dir/home" KWIN_COMPOSE=Q "$dir/kwin_wayland" --x11-display "$DISPLAY" --socket "$socket" \
    --width "${size%x*}" --height "${size#*x}" --no-lockscreen --no-global-shortcuts >"$log" 2>&1 &
  ;;
mutter)
  command -v mutter >/dev/null && command -v dbus-run-session >/dev/null || exit 77
  # mutter needs a session bus: one of its own, which ends with it. Its
  # process is the one ended with the program.
  HOME="$dir/home" MUTTER_DEBUG_DUMMY_MODE_SPECS="$size" dbus-run-session -- \
    sh -c 'mutter --nested --wayland --no-x11 --wayland-display "$1" & echo $! >"$2"; wait' \
    mutter "$socket" "$dir/mutter.pid" >"$log" 2>&1 &
  if ! wait_until '[ -s "$dir/mutter.pid" ]' $!; then
    cat "$log" >&2
    exit 1
  fi
  started=$(cat "$dir/mutter.pid")
  ;;
gnome-shell)
  command -v gnome-shell >/dev/null && command -v dbus-run-session >/dev/null && command -v gdbus >/dev/null \
    || exit 77
  # The shell as a Debian user meets it, with his settings held in a file
  # of the session's own: no animations, which show a window part of the
  # way; no banners, which it shows a session run as root; no hot corner,
  # which a drag near the output's corner would open the overview with;
  # the background plain, as its picture's format needs a loader the
  # shell does not depend on.
  mkdir -p "$dir/home/.config/glib-2.0/settings" || exit 1
  cat >"$dir/home/.config/glib-2.0/settings/keyfile" <<INI
[org/gnome/desktop/interface]
enable-animations=false
enable-hot-corners=false
[org/gnome/desktop/notifications]
show-banners=false
[org/gnome/desktop/background]
picture-uri=''
picture-uri-dark=''
INI
  # A session bus of its own, as mutter's, and a private bus standing in
  # for the system bus, which the shell asks for the machine's services
  # (none answers there); both end with the shell, whose process is the
  # one ended with the program. The shell shows its overview once it has
  # started: the desktop is shown instead, as after a user's first key.
  HOME="$dir/home" GSETTINGS_BACKEND=keyfile MUTTER_DEBUG_DUMMY_MODE_SPECS="$size" dbus-run-session -- sh -c '
    dbus-daemon --session --nofork --print-address=3 3>"$3" &
    bus=$!
    while [ ! -s "$3" ] && kill -0 $bus 2>/dev/null; do sleep 0.05; done
    DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$3") gnome-shell --nested --wayland --no-x11 --wayland-display "$1" &
    shell=$!
    shown() {
      gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.$1 org.gnome.Shell OverviewActive $2 2>/dev/null
    }
    until shown Get | grep -q true; do kill -0 $shell 2>/dev/null || break; sleep 0.05; done
    shown Set "<false>" >/dev/null
    until shown Get | grep -q false; do kill -0 $shell 2>/dev/null || break; sleep 0.05; done
    echo $shell >"$2"
    wait $shell
    kill $bus' \
    gnome-shell "$socket" "$dir/shell.pid" "$dir/system-bus" >"$log" 2>&1 &
  if ! wait_until '[ -s "$dir/shell.pid" ]' $!; then
    cat "$log" >&2
    exit 1
  fi
  started=$(cat "$dir/shell.pid")
  ;;
weston)
  command -v weston >/dev/null || exit 77
  # The default shell, its panel kept still (no clock), without the
  # animations that show a window part of the way in.
  cat >"$dir/weston.ini" <<INI
[shell]
clock-format=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI
  HOME="$dir/home" weston --config="$dir/weston.ini" --backend=x11-backend.so --socket="$socket" \
    --width="${size%x*}" --height="${size#*x}" >"$log" 2>&1 &
  ;;
*)
  echo "unknown compositor $compositor" >&2
  exit 2
  ;;
esac
wm=${started:-$!}
# The compositor takes clients once its socket is there.
if ! wait_until '[ -S "$run/$socket" ]' "$wm"; then
  echo "$compositor did not start" >&2
  cat "$log" >&2
  kill "$wm" 2>/dev/null
  exit 1
fi
WAYLAND_DISPLAY=$socket
VORLANE_TEST_COMPOSITOR=$compositor
export WAYLAND_DISPLAY VORLANE_TEST_COMPOSITOR
. "$(dirname "$0")/end-with-manager.sh"
