#!/usr/bin/env bash
# Measures the process CPU time of a running recording with the recording page open on
# an Xvfb display drawn by Mesa's software rasteriser (as the test command draws), with
# an isolated HOME and a private PulseAudio daemon that the program starts itself.
#
#   bench/recording_screen/recording_screen_cpu.sh [display number] [-- program options]
#
# Environment: TOVRA_BUILD_DIR (default <repo>/build).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${TOVRA_BUILD_DIR:-$root/build}
display=${1:-99}
shift || true
[ "${1:-}" = "--" ] && shift

work=$(mktemp -d /tmp/tovra-bench.XXXXXX)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER PULSE_RUNTIME_PATH

Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.05; done
export DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb

# The plug-in writes a line per block; only the figure is of interest.
"$build/bin/recording_screen_cpu" "$@" 2>&1 | grep -v '^\[TovraAudio\] ' | grep -v '^qt\.' || true
