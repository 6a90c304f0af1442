#!/usr/bin/env bash
# Installs what Tovra needs, builds it and starts the application.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
exec "${TOVRA_BUILD_DIR:-$root/build}/bin/tovra_flutter_korvel" "$@"
