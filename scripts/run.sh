#!/usr/bin/env bash
# Installs what building and running Tovra need, builds it and starts the application.
# Run it as the user whose desktop it is for: the window needs that user's display,
# sound server, session bus and keyring, and keeps that user's preferences. Only the
# package installation runs as root (scripts/install-deps.sh uses sudo for apt when
# packages are missing).
# A first build leaves out the tests and benchmarks, whose tools are not installed here;
# a build folder that scripts/test.sh configured keeps them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOVRA_BUILD_DIR:-$root/build}
source "$root/scripts/as-user.sh"

bash "$root/scripts/install-deps.sh" --run
# Started with sudo, the packages are in place now; building here would leave a build
# folder the user cannot write, and a window started as root reaches none of the
# user's desktop services (Wayland refuses it outright).
refuse_sudo_user "the packages Tovra needs are installed; start it as yourself:" "bash $(printf '%q' "$root/scripts/run.sh")"
require_writable_build "$build"

args=()
if [ ! -f "$build/CMakeCache.txt" ]; then
  args=(-DTOVRA_BUILD_TESTS=OFF -DTOVRA_BUILD_BENCHMARKS=OFF)
fi
bash "$root/scripts/build.sh" "${args[@]}"
exec "$build/bin/tovra_flutter_korvel" "$@"
