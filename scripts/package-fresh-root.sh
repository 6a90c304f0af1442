#!/usr/bin/env bash
# Installs a Tovra Debian package on a fresh, minimal Debian 12 root and checks it
# there: apt resolves every dependency, ldd finds every library of the program and of
# its private libraries, and the program starts (offscreen) and loads its views.
# Needs root, debootstrap and the network (the Debian archive).
# usage: sudo bash scripts/package-fresh-root.sh PACKAGE.deb [ROOT_FOLDER]
# A given ROOT_FOLDER that already holds a debootstrapped bookworm is copied, not changed.
set -euo pipefail
deb=$(realpath "$1")
base=${2:-}
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot)"

work=$(mktemp -d /var/tmp/tovra-fresh-root.XXXXXX)
root=$work/root
cleanup() {
  for m in dev/pts dev proc; do umount "$root/$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

if [ -n "$base" ]; then
  cp -a "$base" "$root"
else
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian > "$work/debootstrap.log" \
    || { tail -20 "$work/debootstrap.log"; fail "debootstrap"; }
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp "$deb" "$root/tmp/"

chroot "$root" /bin/bash -s "/tmp/$(basename "$deb")" <<'IN'
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -q > /dev/null
apt-get install -y -q "$1" > /tmp/apt.log || { tail -30 /tmp/apt.log; exit 1; }
grep -E "newly installed" /tmp/apt.log
echo "== installed: $(dpkg-query -W -f='${Package} ${Version}' tovra)"
exe=/usr/bin/tovra_flutter_korvel
private=$(dirname "$(dpkg -L tovra | grep '/libapp_logic.so$')")
echo "== private library folder: $private"
missing=$(ldd "$exe" "$private"/*.so | grep "not found" || true)
[ -z "$missing" ] || { echo "FAIL: unresolved libraries:"; echo "$missing"; exit 1; }
echo "== ldd: every library of $exe and $private/*.so resolves"
mkdir -p /tmp/home
HOME=/tmp/home QT_QPA_PLATFORM=offscreen "$exe" > /tmp/run.log 2>&1 &
pid=$!
sleep 15
if ! kill -0 "$pid" 2>/dev/null; then
  cat /tmp/run.log
  echo "FAIL: the program ended within 15 s"; exit 1
fi
# What it has loaded by now: its own libraries and the QML modules of its views.
loaded=$(awk '$6 ~ /\// {print $6}' "/proc/$pid/maps" | sort -u)
kill "$pid"
wait "$pid" 2>/dev/null || true
cat /tmp/run.log
for lib in "$private/libapp_logic.so" "$private/libtovra_audio_macos_korvel.so" \
  "$private/libtovra_speech_recognizer.so" /qml/QtQuick/Controls/Material/ /qml/QtQuick/Layouts/; do
  grep -qF "$lib" <<< "$loaded" || { echo "FAIL: $lib was not loaded"; exit 1; }
done
if grep -E "Cannot load|Cannot create the root view|is not installed|module .* not found" /tmp/run.log; then
  echo "FAIL: the program could not load its views"; exit 1
fi
echo "== the program ran for 15 s offscreen with its libraries and its views' QML modules loaded"
IN
echo "package works on a fresh Debian 12 root: $(basename "$deb")"
