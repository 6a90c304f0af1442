#!/usr/bin/env bash
# Installs what building and running Tovra need, builds it and starts the application.
# A first build leaves out the tests and benchmarks, whose tools are not installed here;
# a build folder that scripts/test.sh configured keeps them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOVRA_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh" --run
args=()
if [ ! -f "$build/CMakeCache.txt" ]; then
  args=(-DTOVRA_BUILD_TESTS=OFF -DTOVRA_BUILD_BENCHMARKS=OFF)
fi
bash "$root/scripts/build.sh" "${args[@]}"
exec "$build/bin/tovra_flutter_korvel" "$@"
