#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as .clang-format says, with
# clang-format 14 (Debian 12's). The whole tree is kept formatted, so the check needs no
# upstream branch to compare against and works the same in a fresh clone.
#
#   scripts/check-format.sh          list the files that differ and exit non-zero
#   scripts/check-format.sh --fix    format them in place
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check-format: clang-format-14 is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||')
fi
[ ${#files[@]} -eq 0 ] && exit 0

if [ "${1:-}" = "--fix" ]; then
  "$format" --style=file -i "${files[@]}"
  exit 0
fi

# One run over every file; the files named in its complaints are the ones to fix.
if ! complaints=$("$format" --style=file --dry-run --Werror "${files[@]}" 2>&1); then
  echo "check-format: not formatted as .clang-format says (scripts/check-format.sh --fix):" >&2
  grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<< "$complaints" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
