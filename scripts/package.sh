#!/usr/bin/env bash
# Builds Tovra's Debian package, tovra_<version>_<arch>.deb, into build/package/ (or
# $TOVRA_BUILD_DIR/package/) and prints its path. The build folder is configured for
# the /usr prefix; a folder that has none yet is built without the tests.
# Run it as a user: only the installation of missing build tools runs as root, through
# sudo (scripts/install-deps.sh). Run as root it builds as root (the test command does,
# in CI).
# Install the result with: sudo apt-get install ./build/package/tovra_*.deb
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOVRA_BUILD_DIR:-$root/build}
source "$root/scripts/as-user.sh"

bash "$root/scripts/install-deps.sh" --package >&2
require_writable_build "$build"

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
