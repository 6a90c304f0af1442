#!/usr/bin/env bash
# Installs what Tovra needs, builds it and runs every test headless: a private D-Bus
# session, an isolated HOME and XDG folders, and an Xvfb display for the tests that
# read pixels. Tests that need a sound server or a web service start their own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOVRA_BUILD_DIR:-$root/build}
source "$root/scripts/as-user.sh"

# As a user, only apt runs as root (through sudo); CI runs the whole command as root.
bash "$root/scripts/install-deps.sh"
require_writable_build "$build"
bash "$root/scripts/check-format.sh"
# A build folder that scripts/run.sh configured without the tests gets them back.
bash "$root/scripts/build.sh" -DTOVRA_WERROR=ON -DTOVRA_BUILD_TESTS=ON -DTOVRA_BUILD_BENCHMARKS=ON

work=$(mktemp -d /tmp/tovra-test.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER PULSE_RUNTIME_PATH

# A private session bus for everything below. The accessibility bus that the screen
# reader's view of the tests reads (at-spi-bus-launcher) starts on demand on it.
dbus-daemon --session --nofork --nopidfile --print-address=1 > "$work/dbus-address" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/dbus-address" ] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/dbus-address")
export DBUS_SESSION_BUS_ADDRESS

# A display for the pixel tests, drawn by Mesa's software rasteriser.
display=99
while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
export LIBGL_ALWAYS_SOFTWARE=1
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.05; done

# Bounded extra stages: sanitizer builds of the capture path, and fuzzing the channel
# decoder. Their full output goes to a log that is shown when they fail.
stage() {
  local name=$1
  shift
  echo "== $name"
  if ! "$@" > "$work/$name.log" 2>&1; then
    tail -n 80 "$work/$name.log"
    echo "== $name FAILED"
    exit 1
  fi
  tail -n 3 "$work/$name.log"
}
if [ -f "$root/scripts/capture-sanitizers.sh" ]; then
  stage capture-sanitizers bash "$root/scripts/capture-sanitizers.sh"
fi
if [ -f "$root/scripts/fuzz-codec.sh" ]; then
  stage fuzz-codec bash "$root/scripts/fuzz-codec.sh" 60
fi
# The Debian package: built, its desktop files validated, its layout and dependencies
# checked. It configures the build folder for /usr, which the tests below also use.
stage package bash "$root/tests/package/build_and_check.sh"

ctest --test-dir "$build" --output-on-failure --timeout 900 -j"$(nproc)"
