#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as .clang-format says, with
# clang-format 14 (Debian 12's), and every QML file as Qt 6.4's qmlformat writes it. The
# whole tree is kept formatted, so the check needs no upstream branch to compare against
# and works the same in a fresh clone.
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
qmlformat=/usr/lib/qt6/bin/qmlformat
if [ ! -x "$qmlformat" ]; then
  echo "check-format: qmlformat is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
  mapfile -t qml < <(git ls-files -- '*.qml')
else
  mapfile -t files < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||')
  mapfile -t qml < <(find . -path ./build\* -prune -o -name '*.qml' -print | sed 's|^\./||')
fi

# Qt 6.4's qmlformat writes "pragma ComponentBehavior: Bound" as a bare
# "pragma ComponentBehavior", which no longer means the same; the file's own pragma lines
# are put back in its output.
formatted_qml() {
  "$qmlformat" "$1" 2> /dev/null | awk -v own="$1" '
    BEGIN { while ((getline line < own) > 0) if (line ~ /^pragma [A-Za-z]+:/) { split(line, p, ":"); kept[p[1]] = line } }
    /^pragma [A-Za-z]+$/ && ($0 in kept) { print kept[$0]; next }
    { print }'
}

if [ "${1:-}" = "--fix" ]; then
  [ ${#files[@]} -gt 0 ] && "$format" --style=file -i "${files[@]}"
  for f in "${qml[@]}"; do
    out=$(formatted_qml "$f")
    printf '%s\n' "$out" > "$f"
  done
  exit 0
fi

status=0
# One run over every file; the files named in its complaints are the ones to fix.
if [ ${#files[@]} -gt 0 ] && ! complaints=$("$format" --style=file --dry-run --Werror "${files[@]}" 2>&1); then
  echo "check-format: not formatted as .clang-format says (scripts/check-format.sh --fix):" >&2
  grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<< "$complaints" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  status=1
fi
unformatted=()
for f in "${qml[@]}"; do
  if ! formatted_qml "$f" | cmp -s - "$f"; then unformatted+=("$f"); fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check-format: not formatted as qmlformat writes it (scripts/check-format.sh --fix):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  status=1
fi
[ $status -eq 0 ] && echo "check-format: ${#files[@]} C++ and ${#qml[@]} QML files formatted"
exit $status
