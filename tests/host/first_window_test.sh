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
pids=()
stop_all() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# The client window of the program started last: titled Tovra, carrying its pid.
app_window() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Tovra":/ {print $1}'); do
    if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -qx "_NET_WM_PID(CARDINAL) = $app"; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# The window's frame in device pixels, "x y width height", from the client's place and
# the frame extents the window manager announces.
frame_of() {
  local info extents left right top bottom x y w h
  info=$(xwininfo -id "$1") || return 1
  x=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<< "$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<< "$info")
  w=$(sed -n 's/.*Width: *\([0-9]*\).*/\1/p' <<< "$info")
  h=$(sed -n 's/.*Height: *\([0-9]*\).*/\1/p' <<< "$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$extents" ] || return 1
  IFS=, read -r left right top bottom <<< "$extents"
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom)) $w $h"
}

# Whether the frame lies wholly on a screen of $screen_w x $screen_h.
on_screen() {
  local fx fy fw fh
  frame=$(frame_of "$window") || return 1
  read -r fx fy fw fh _ _ <<< "$frame"
  [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le "$screen_w" ] && [ $((fy + fh)) -le "$screen_h" ]
}

failures=0
# screen size, scale, the window's expected size in device pixels when it fits whole
for case in "1366x768 1.5 -" "1024x640 2 -" "1024x640 1 -" "1920x1080 1 1100x780"; do
  read -r screen scale expected <<< "$case"
  screen_w=${screen%x*} screen_h=${screen#*x}
  echo "== $screen at $scale"
  : > "$work/display"
  Xvfb -displayfd 5 -screen 0 "${screen}x24" -nolisten tcp 5> "$work/display" 2> "$work/xvfb.log" &
  pids+=($!)
  wait_for 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=:$(head -n1 "$work/display")
  home=$work/home-$screen-$scale
  mkdir -p "$home"
  HOME=$home openbox --sm-disable > "$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "openbox did not start: $(cat "$work/openbox.log")"

  env -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR -u QT_ENABLE_HIGHDPI_SCALING \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" LIBGL_ALWAYS_SOFTWARE=1 \
    "$program" > "$work/app.log" 2>&1 &
  app=$!
  pids+=($app)
  wait_for 300 app_window > /dev/null || { cat "$work/app.log"; fail "no window on $screen at $scale"; }
  window=$(app_window)
  frame=""
  if wait_for 100 on_screen; then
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
  stop_all
done
[ "$failures" -eq 0 ] || fail "$failures case(s)"
echo "PASS"
