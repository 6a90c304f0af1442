# Sourced by the host tests that run the program on an X server of their own under a
# real window manager (openbox): starting the server and the window manager and waiting
# until each really serves, finding the program's window and its frame, and stopping
# exactly what was started. Safe beside other X servers, other tests' and a desktop's:
# the server picks a free display number itself and takes nothing it did not make.
#
# The sourcing script sets `work` (a folder of its own) and defines `fail`.

x_pids=()

# A command that fails where no check expects it ends the script (set -e); say where, so
# that no failure ends without a word.
set -E
trap 'echo "FAIL: line $LINENO of ${BASH_SOURCE[0]##*/}: $BASH_COMMAND" >&2' ERR

# Stops what this script started (and only that), latest first, and waits for it.
x_stop_all() {
  local i
  for ((i = ${#x_pids[@]} - 1; i >= 0; i--)); do kill "${x_pids[i]}" 2> /dev/null || true; done
  for ((i = ${#x_pids[@]} - 1; i >= 0; i--)); do wait "${x_pids[i]}" 2> /dev/null || true; done
  x_pids=()
}

# x_await SECONDS [PID] -- COMMAND...: runs COMMAND every tenth of a second until it
# succeeds (status 0). Gives up when SECONDS have passed (1) or, given a PID, as soon as
# that process has ended (2): a server or a window manager that died is told at once.
# The deadlines are generous on purpose: under a full parallel test run a start that
# takes a second on a quiet machine can take many.
x_await() {
  local deadline=$((SECONDS + $1)) pid=
  shift
  if [ "$1" != "--" ]; then
    pid=$1
    shift
  fi
  shift
  until "$@"; do
    if [ -n "$pid" ] && ! kill -0 "$pid" 2> /dev/null; then return 2; fi
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# x_start_server LOG SERVER ARGS...: starts an X server on a display number it picks
# itself (-displayfd: a number chosen by looking for a free one could be taken by
# another server in between) and exports DISPLAY once it accepts clients (the server
# writes its number only then). -noreset: a server that resets when its last client
# leaves drops every client still connecting, so a window manager starting while a probe
# such as xprop disconnects would fail with "Failed to open the display".
# Returns 2 when the server ended before it served, 1 when it did not serve within two
# minutes; its output is in LOG.
x_start_server() {
  local log=$1 number status=0
  shift
  : > "$work/display"
  "$@" -displayfd 5 -noreset -nolisten tcp 5> "$work/display" > "$log" 2>&1 &
  x_server=$!
  x_pids+=("$x_server")
  x_await 120 "$x_server" -- test -s "$work/display" || status=$?
  [ "$status" -eq 0 ] || return "$status"
  number=$(head -n1 "$work/display")
  [[ $number =~ ^[0-9]+$ ]] || return 1
  export DISPLAY=:$number
}

wm_serves() { xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"; }

# x_start_window_manager HOME: openbox on DISPLAY, with a home and XDG folders of its
# own (the test command's are shared with every other test), once it manages windows.
x_start_window_manager() {
  local home=$1 wm
  mkdir -p "$home"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share \
    openbox --sm-disable > "$work/openbox.log" 2>&1 &
  wm=$!
  x_pids+=("$wm")
  x_await 120 "$wm" -- wm_serves || fail "openbox did not start: $(cat "$work/openbox.log")"
}

# app_window PID: finds the client window titled Tovra that carries PID and leaves it in
# `window`. Found once and kept: a listing of the window tree can miss a window the
# window manager is framing at that moment.
app_window() {
  local id
  for id in $(xwininfo -root -tree 2> /dev/null | awk '/"Tovra":/ {print $1}'); do
    if xprop -id "$id" _NET_WM_PID 2> /dev/null | grep -qx "_NET_WM_PID(CARDINAL) = $1"; then
      window=$id
      return 0
    fi
  done
  return 1
}

# frame_of WINDOW: the window's frame in device pixels, from the client's place and the
# frame extents the window manager announces: "x y width height", then the window's own
# "width height".
frame_of() {
  local info extents left right top bottom x y w h
  info=$(xwininfo -id "$1") || return 1
  x=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<< "$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<< "$info")
  w=$(sed -n 's/.*Width: *\([0-9]*\).*/\1/p' <<< "$info")
  h=$(sed -n 's/.*Height: *\([0-9]*\).*/\1/p' <<< "$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2> /dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$extents" ] || return 1
  IFS=, read -r left right top bottom <<< "$extents"
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom)) $w $h"
}

# frame_within WINDOW "x y width height": whether the window's frame lies wholly within
# that area; the frame last seen is left in `frame`.
frame_within() {
  local ax ay aw ah fx fy fw fh
  read -r ax ay aw ah <<< "$2"
  frame=$(frame_of "$1") || return 1
  read -r fx fy fw fh _ _ <<< "$frame"
  [ "$fx" -ge "$ax" ] && [ "$fy" -ge "$ay" ] && [ $((fx + fw)) -le $((ax + aw)) ] && [ $((fy + fh)) -le $((ay + ah)) ]
}
