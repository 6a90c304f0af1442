#!/usr/bin/env bash
# The program's first window on small and scaled screens, under a real window manager
# (openbox, on an Xvfb screen of its own for each case): the window with its frame,
# title bar included, lies wholly on the screen, is no smaller than the smallest window
# and, on a screen with room for it, has the described size.
# usage: first_window_test.sh PROGRAM
set -euo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v openbox > /dev/null || fail "needs openbox (scripts/install-deps.sh installs it)"

work=$(mktemp -d /tmp/tovra-first-window.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
trap 'x_stop_all; rm -rf "$work"' EXIT

failures=0
# screen size, scale, the window's expected size in device pixels when it fits whole
for case in "1366x768 1.5 -" "1024x640 2 -" "1024x640 1 -" "1920x1080 1 1100x780"; do
  read -r screen scale expected <<< "$case"
  screen_w=${screen%x*} screen_h=${screen#*x}
  echo "== $screen at $scale"
  x_start_server "$work/xvfb.log" Xvfb -screen 0 "${screen}x24" ||
    fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  home=$work/home-$screen-$scale
  x_start_window_manager "$home"

  env -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR -u QT_ENABLE_HIGHDPI_SCALING \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" LIBGL_ALWAYS_SOFTWARE=1 \
    "$program" > "$work/app.log" 2>&1 &
  app=$!
  x_pids+=("$app")
  x_await 120 "$app" -- app_window "$app" || {
    cat "$work/app.log"
    fail "no window on $screen at $scale"
  }
  frame=""
  if x_await 60 "$app" -- frame_within "$window" "0 0 $screen_w $screen_h"; then
    read -r fx fy fw fh cw ch <<< "$frame"
    echo "   frame ${fw}x${fh} at $fx,$fy; window ${cw}x${ch}"
    min_w=$(awk -v s="$scale" 'BEGIN { printf "%d", 480 * s }')
    min_h=$(awk -v s="$scale" 'BEGIN { printf "%d", 280 * s }')
    if [ "$cw" -lt "$min_w" ] || [ "$ch" -lt "$min_h" ]; then
      echo "FAIL: the window ${cw}x${ch} is smaller than the smallest ${min_w}x${min_h}" >&2
      failures=$((failures + 1))
    fi
    if [ "$expected" != "-" ] && [ "${cw}x${ch}" != "$expected" ]; then
      echo "FAIL: the window is ${cw}x${ch}, not the described $expected" >&2
      failures=$((failures + 1))
    fi
  else
    echo "FAIL: on $screen at $scale the frame (x y width height, then the window's size) is $frame" >&2
    failures=$((failures + 1))
  fi
  x_stop_all
done
[ "$failures" -eq 0 ] || fail "$failures case(s)"
echo "PASS"
