#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh and checks what it holds: the
# desktop entry and the metainfo pass their validators, the binaries sit where the
# desktop and the loader expect them with run paths relative to themselves, and the
# run-time dependencies are the ones the program loads without linking them (QML
# modules, the Wayland platform, fonts, the recogniser model), with no test tool, and
# it carries its copyright file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$(bash "$root/scripts/package.sh")
[ -f "$deb" ] || fail "scripts/package.sh made no package"
case "$(basename "$deb")" in tovra_*_*.deb) ;; *) fail "package name $(basename "$deb")" ;; esac
echo "package: $deb"

work=$(mktemp -d /tmp/tovra-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -f "$deb" Depends > "$work/depends"
tr ',' '\n' < "$work/depends" | sed 's/^ *//; s/ .*//' > "$work/names"

for needed in qt6-wayland qt6-qpa-plugins qml6-module-qtquick qml6-module-qtquick-controls \
  qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtqml \
  fonts-inter fonts-material-design-icons-iconfont pocketsphinx-en-us \
  libqt6core6 libqt6quick6 libpulse0 libpocketsphinx3 libqt6keychain1; do
  grep -qx "$needed" "$work/names" || fail "Depends lacks $needed: $(cat "$work/depends")"
done
for tool in googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth pulseaudio \
  pocketsphinx-testdata clang llvm-14 sox libcpp-httplib-dev desktop-file-utils appstream; do
  grep -qx "$tool" "$work/names" && fail "Depends names the test tool $tool"
done

app_id=$(basename "$work/root/usr/share/applications/"*.desktop .desktop)
bash "$root/tests/host/desktop_files_test.sh" "$work/root/usr/share/applications/$app_id.desktop" \
  "$work/root/usr/share/metainfo/$app_id.metainfo.xml" "$app_id"

exe=$work/root/usr/bin/tovra_flutter_korvel
[ -x "$exe" ] || fail "no /usr/bin/tovra_flutter_korvel"
private=$(dirname "$(find "$work/root/usr/lib" -name libapp_logic.so)")
[ "${private#"$work/root"}" = "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/tovra" ] \
  || fail "private library folder ${private#"$work/root"}"
[ -x "$private/tovra_speech_worker" ] && [ -f "$private/libtovra_speech_recognizer.so" ] \
  || fail "the speech engine's loader is not beside the engine in $private"
readelf -d "$exe" | grep -q 'R.*PATH.*\[\$ORIGIN/\.\./lib/[^]]*/tovra\]' || fail "run path of the executable"
if readelf -S "$exe" | grep -q debug_info; then fail "the executable is not stripped"; fi
bash "$root/tests/build/run_paths_test.sh" --tree "$work/root"
bash "$root/tests/build/exports_test.sh" --tree "$work/root"

# Debian's copyright file, in the machine-readable format, the one from the source tree.
copyright=$work/root/usr/share/doc/tovra/copyright
[ -f "$copyright" ] || fail "no /usr/share/doc/tovra/copyright"
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] \
  || fail "the copyright file is not in the machine-readable format: $(head -n 1 "$copyright")"
grep -qx 'Files: \*' "$copyright" || fail "the copyright file has no paragraph for the package's own files"
cmp -s "$copyright" "$root/host/linux/copyright" || fail "the packaged copyright file differs from host/linux/copyright"
echo "package checked: $(basename "$deb")"
