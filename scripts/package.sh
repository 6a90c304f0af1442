#!/usr/bin/env bash
# Builds Tovra's Debian package, tovra_<version>_<arch>.deb, into build/package/ (or
# $TOVRA_BUILD_DIR/package/) and prints its path. The build folder is configured for
# the /usr prefix; a folder that has none yet is built without the tests.
# Install the result with: sudo apt-get install ./build/package/tovra_*.deb
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOVRA_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh" --package >&2
args=(-DCMAKE_INSTALL_PREFIX=/usr)
if [ ! -f "$build/CMakeCache.txt" ]; then
  args+=(-DTOVRA_BUILD_TESTS=OFF -DTOVRA_BUILD_BENCHMARKS=OFF)
fi
bash "$root/scripts/build.sh" "${args[@]}" >&2
out=$build/package
rm -rf "$out"
mkdir -p "$out"
(cd "$out" && cpack --config "$build/CPackConfig.cmake" -B "$out" >&2)
ls "$out"/tovra_*.deb
