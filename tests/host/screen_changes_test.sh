#!/usr/bin/env bash
# The program's window when its screen changes under it, on a real X server with a
# virtual video card (Xorg's dummy driver, whose screen can change size at run time) and a
# real window manager (openbox):
#   - the screen's resolution shrinks from 1920 x 1080 to 1024 x 640;
#   - the window stands on a second monitor that is then removed.
# Each time the window, with its frame and title bar, must end up wholly on the screen
# that remains. Skipped (exit 77) where no X server can be started this way (Xorg needs
# root or a console).
# usage: screen_changes_test.sh PROGRAM
set -euo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit 77; }
command -v openbox > /dev/null || fail "needs openbox (scripts/install-deps.sh installs it)"
command -v xrandr > /dev/null || fail "needs xrandr (scripts/install-deps.sh installs it)"
command -v xdotool > /dev/null || fail "needs xdotool (scripts/install-deps.sh installs it)"
[ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
  fail "needs Xorg's dummy driver (scripts/install-deps.sh installs it)"
[ "$(id -u)" -eq 0 ] || skip "Xorg with a configuration of its own runs only as root"

work=$(mktemp -d /tmp/tovra-screen-changes.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
trap 'x_stop_all; rm -rf "$work"' EXIT

cat > "$work/dummy.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1024x640" 52.00 1024 1072 1176 1328 640 643 649 663 -hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080" "1024x640"
    Virtual 2944 1080
  EndSubSection
EndSection
CONF

# An X server with a virtual card, openbox, and the program at its first start.
start_all() {
  # The server shares the console's virtual terminal and never switches to one of its
  # own: it draws nothing there, and a test must not take the machine's console.
  local status=0
  x_start_server "$work/xorg.out" Xorg -config "$work/dummy.conf" -logfile "$work/xorg.log" \
    -sharevts -novtswitch || status=$?
  # Where Xorg cannot run at all (no console to share, no permission) it ends at once.
  [ "$status" -ne 2 ] || skip "Xorg did not start: $(tail -n 5 "$work/xorg.out")"
  [ "$status" -eq 0 ] || fail "Xorg did not serve within two minutes: $(tail -n 5 "$work/xorg.out")"
  xrandr --output DUMMY0 --mode 1920x1080 --fb 1920x1080
  x_start_window_manager "$work/home"
}
# The program at its first start, once it has fitted its framed window to the screen (it
# says so in its log): a move made before that could be undone by that first fit.
fitted() { grep -q "Window moved onto the screen's free area\|Window left where it is" "$work/app.log"; }
start_program() {
  mkdir -p "$work/runtime"
  chmod 700 "$work/runtime"
  env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_RUNTIME_DIR="$work/runtime" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" QT_QPA_PLATFORM=xcb \
    LIBGL_ALWAYS_SOFTWARE=1 QT_LOGGING_RULES="tovra.views.debug=true" "$program" > "$work/app.log" 2>&1 &
  app=$!
  x_pids+=("$app")
  x_await 120 "$app" -- app_window "$app" || {
    cat "$work/app.log"
    fail "no window"
  }
  x_await 60 "$app" -- fitted || fail "the first window was never fitted to its screen: $(tail -n 5 "$work/app.log")"
  x_await 60 "$app" -- frame_within "$window" "0 0 1920 1080" || fail "the first window is not on the screen: $frame"
}

failures=0
check() {
  local what=$1 area=$2
  frame=""
  if x_await 60 "$app" -- frame_within "$window" "$area"; then
    echo "   $what: frame $frame"
  else
    echo "FAIL: $what: the frame (x y width height, then the window's size) is $frame, not within $area" >&2
    tail -n 5 "$work/app.log" >&2
    failures=$((failures + 1))
  fi
}

echo "== the screen shrinks from 1920 x 1080 to 1024 x 640"
start_all
start_program
xrandr --output DUMMY0 --mode 1024x640 --fb 1024x640
check "after the screen shrank" "0 0 1024 640"
x_stop_all

echo "== the window's monitor goes away"
start_all
xrandr --fb 2944x1080
xrandr --setmonitor tovra-left 1920/508x1080/286+0+0 DUMMY0
xrandr --setmonitor tovra-right 1024/270x640/170+1920+0 none
start_program
# The window goes to the second monitor, as a person drags it there, then that monitor
# is unplugged.
xdotool windowmove "$window" 1960 40
on_second() {
  frame=$(frame_of "$window") || return 1
  [ "${frame%% *}" -ge 1920 ]
}
x_await 60 "$app" -- on_second || fail "the window did not move to the second monitor: $frame"
echo "   on the second monitor: frame $frame"
xrandr --delmonitor tovra-right
xrandr --fb 1920x1080
check "after its monitor went away" "0 0 1920 1080"
x_stop_all
[ "$failures" -eq 0 ] || fail "$failures case(s)"
echo "PASS"
