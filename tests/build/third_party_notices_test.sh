#!/usr/bin/env bash
# Checks that the package's copyright file (and with it the licenses dialog, which a unit
# test keeps equal to it) names everything the program uses of others: every library
# that an installed ELF file links, and every package the Debian package depends on for
# what it loads without linking. A library or dependency added without its notice fails.
#
# usage: third_party_notices_test.sh BUILD_DIR COPYRIGHT_FILE RUNTIME_DEPENDS
#   RUNTIME_DEPENDS: the package's run-time dependencies, a ;-list of Debian packages.
set -euo pipefail
build=$(cd "$1" && pwd) copyright=$2 depends=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/tovra-notices.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The components the copyright file names: the "<name>: <license>" lines of its header.
awk 'NF == 0 { exit } /^ [^ .]/ && /: / { sub(/^ /, ""); sub(/: .*/, ""); print }' "$copyright" \
  > "$work/named"
[ -s "$work/named" ] || fail "$copyright names no component"

# Which component a linked library (by its soname) or a Debian package belongs to.
# "ours" is the program itself.
component_of() {
  case "$1" in
    libtovra_*.so | libapp_logic.so) echo ours ;;
    libQt6*.so.* | qt6-* | qml6-module-*) echo "Qt 6" ;;
    libqt6keychain.so.*) echo "QtKeychain" ;;
    libpulse.so.* | libpulse-simple.so.*) echo "PulseAudio client library (libpulse)" ;;
    libsoxr.so.*) echo "SoX Resampler library (libsoxr)" ;;
    libpocketsphinx.so.*) echo "PocketSphinx" ;;
    libsphinxbase.so.*) echo "SphinxBase" ;;
    pocketsphinx-en-us) echo "PocketSphinx US English model" ;;
    libxcb.so.*) echo "XCB library (libxcb)" ;;
    libgl1-mesa-dri | libegl-mesa0) echo "Mesa 3D graphics library" ;;
    libc.so.* | libm.so.* | libpthread.so.* | libdl.so.* | librt.so.*) echo "GNU C Library" ;;
    libstdc++.so.* | libgcc_s.so.*) echo "GNU C++ Library" ;;
    fonts-inter) echo "Inter font" ;;
    fonts-material-design-icons-iconfont) echo "Material Icons font" ;;
    *) echo unknown ;;
  esac
}

cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; fail "cmake --install"; }
elves=0
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | tr -d '\0')" = $'\x7fELF' ] || continue
  elves=$((elves + 1))
  readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | sed "s|\$| ${file#"$work/prefix/"}|"
done < <(find "$work/prefix" -type f -print0) > "$work/needed"
[ "$elves" -gt 0 ] || fail "the install holds no ELF file"
tr ';' '\n' <<< "$depends" | sed '/^$/d; s/$/ (Depends)/' >> "$work/needed"

while read -r what where; do
  component=$(component_of "$what")
  case "$component" in
    ours) ;;
    unknown) fail "$what ($where) belongs to no known component: add its license notice" ;;
    *) grep -qxF "$component" "$work/named" || fail "$what ($where) is $component, which $copyright does not name" ;;
  esac
done < "$work/needed"
echo "every library linked by $elves installed ELF files and every run-time dependency has its notice"
