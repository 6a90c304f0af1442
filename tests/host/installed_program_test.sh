#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the installed tree elsewhere, starts
# the moved program on the X display and checks that
#   - everything it loads of ours comes from the moved tree, nothing from the build
#     folder (run paths relative to the executable, the loader's private folder);
#   - its window's X11 class is the desktop entry's StartupWMClass;
#   - the icon and the desktop files are where a desktop looks for them.
# usage: installed_program_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$(cd "$1" && pwd) app_id=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "needs an X display (scripts/test.sh starts Xvfb)"

work=$(mktemp -d /tmp/tovra-installed.XXXXXX)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$work/first" > "$work/install.log" || { cat "$work/install.log"; fail "install"; }
mv "$work/first" "$work/moved"
prefix=$work/moved
exe=$prefix/bin/tovra_flutter_korvel
[ -x "$exe" ] || fail "no executable in bin/"
private=$(dirname "$(find "$prefix" -name libapp_logic.so)")
for lib in libapp_logic.so libtovra_audio_macos_korvel.so libtovra_speech_recognizer.so; do
  [ -f "$private/$lib" ] || fail "$lib is not in the private folder $private"
done
case "$private" in "$prefix"/lib*/tovra) ;; *) fail "private folder $private is not lib.../tovra" ;; esac
[ -z "$(find "$prefix/bin" -name '*.so*')" ] || fail "libraries in bin/"

for file in "$exe" "$private"/*.so; do
  runpath=$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p; s/.*(RPATH).*\[\(.*\)\]/\1/p')
  case "$runpath" in *"$build"*) fail "$file keeps a run path into the build folder: $runpath" ;; esac
  for entry in ${runpath//:/ }; do
    case "$entry" in '$ORIGIN'*) ;; *) fail "$file has a run path not relative to itself: $entry" ;; esac
  done
done
# Every library resolves without the build folder.
if env -u LD_LIBRARY_PATH ldd "$exe" "$private"/*.so | grep -q "not found"; then
  env -u LD_LIBRARY_PATH ldd "$exe" "$private"/*.so | grep "not found" >&2
  fail "unresolved libraries"
fi

desktop=$prefix/share/applications/$app_id.desktop
[ -f "$desktop" ] || fail "no desktop entry $desktop"
[ -f "$prefix/share/metainfo/$app_id.metainfo.xml" ] || fail "no metainfo"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256 512; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [ -f "$png" ] || fail "no ${size}px icon"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "$png: $(file -b "$png")"
done
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")

# Start it as a user would, with its own home and the X11 platform.
mkdir -p "$work/home"
(cd "$work" && exec env -u LD_LIBRARY_PATH -u QT_PLUGIN_PATH -u QML_IMPORT_PATH -u QML2_IMPORT_PATH \
  HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_CACHE_HOME="$work/home/.cache" QT_QPA_PLATFORM=xcb "$exe" > "$work/app.log" 2>&1) &
pid=$!

# Other tests may show windows titled Tovra on the same display: ours carries our pid.
our_window() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Tovra":/ {print $1}'); do
    if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -qx "_NET_WM_PID(CARDINAL) = $pid"; then
      echo "$id"
      return
    fi
  done
}
window=""
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || { cat "$work/app.log"; fail "the program ended"; }
  window=$(our_window)
  [ -n "$window" ] && grep -q "$private/libapp_logic.so" "/proc/$pid/maps" && break
  sleep 0.1
done
[ -n "$window" ] || { cat "$work/app.log"; fail "no window titled Tovra"; }
grep -q "$private/libapp_logic.so" "/proc/$pid/maps" || fail "the application logic was not loaded from $private"

class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "\(.*\)", "\(.*\)"/\2/p')
[ "$class" = "$wm_class" ] || fail "window class '$class', desktop entry StartupWMClass '$wm_class'"

mapped=$(awk '$6 ~ /\// {print $6}' "/proc/$pid/maps" | sort -u)
if grep -F "$build" <<< "$mapped"; then fail "the program maps files from the build folder"; fi
for lib in libapp_logic.so libtovra_audio_macos_korvel.so libtovra_speech_recognizer.so; do
  grep -qx "$private/$lib" <<< "$mapped" || fail "$lib was not loaded from the installed tree"
done
echo "installed program started from a moved tree; window class $class"
