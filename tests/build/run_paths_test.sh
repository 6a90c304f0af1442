#!/usr/bin/env bash
# Checks the run paths (DT_RUNPATH and DT_RPATH) of every ELF file that the build puts in
# bin/ and of every one that `cmake --install` puts into a prefix. The loader reads an
# empty entry as the current folder and a relative one as relative to it, so either
# lets whoever controls the folder the program is started from substitute a library.
# Absolute entries and entries relative to the file itself ($ORIGIN) are fine.
#
# First the check itself is tried on small programs linked with known run paths, so a
# check that lets a bad entry through fails here rather than passing silently.
#
# usage: run_paths_test.sh BUILD_DIR     the build's bin/ and its install
#        run_paths_test.sh --tree DIR   every ELF file under DIR (an unpacked package)
set -euo pipefail
if [ "${1:-}" = --tree ]; then
  tree=$(cd "$2" && pwd) build=""
else
  build=$(cd "$1" && pwd) tree=""
fi
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/tovra-run-paths.XXXXXX)
trap 'rm -rf "$work"' EXIT

is_elf() { [ -f "$1" ] && [ "$(head -c 4 "$1" | tr -d '\0')" = $'\x7fELF' ]; }

# The run path of an ELF file as the loader reads it ("" when it has none), and which
# kind it is: "RUNPATH", "RPATH" or "".
run_path() { readelf -d "$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)) *Library r[a-z]*path: \[\(.*\)\]$/\1 \2/p'; }

# Prints each entry of a run path that names the current folder or a folder relative to
# it. awk keeps empty fields, also a leading or trailing one.
bad_entries() {
  awk -v path="$1" 'BEGIN {
    n = split(path, entries, ":")
    if (n == 0) print "(empty run path)"
    for (i = 1; i <= n; i++) {
      e = entries[i]
      if (e == "") print "(empty entry)"
      else if (e ~ /^\// || e ~ /^\$ORIGIN(\/|$)/ || e ~ /^\$\{ORIGIN\}(\/|$)/) continue
      else print e
    }
  }'
}

# Fails when any ELF file under the folder has a bad run path; prints what it checked.
check_tree() {
  local dir=$1 checked=0 file kind path bad
  while IFS= read -r -d '' file; do
    is_elf "$file" || continue
    checked=$((checked + 1))
    read -r kind path <<< "$(run_path "$file")" || true
    [ -n "$kind" ] || continue
    bad=$(bad_entries "$path")
    [ -z "$bad" ] || fail "$file: $kind [$path] has entries relative to the current folder: $(tr '\n' ' ' <<< "$bad")"
  done < <(find "$dir" -type f -print0)
  [ "$checked" -gt 0 ] || fail "no ELF file under $dir"
  echo "run paths of $checked ELF files under $dir: absolute or \$ORIGIN only"
}

# The check on programs linked with known run paths: the run path, the dynamic tag
# (new tags make DT_RUNPATH, old ones DT_RPATH) and whether the check must refuse it.
cc=$(command -v cc || command -v gcc || command -v clang) || fail "no C compiler for the check's own cases"
echo 'int main(void) { return 0; }' > "$work/main.c"
cases=(
  # run path                 tags  refused
  '/usr/lib                  new   no'
  '$ORIGIN                   new   no'
  '$ORIGIN/../lib/tovra      new   no'
  '${ORIGIN}/lib:/opt/lib    new   no'
  '/usr/lib::/opt/lib        new   yes'
  '/usr/lib:                 new   yes'
  ':/usr/lib                 new   yes'
  ':::::::                   new   yes'
  'lib                       new   yes'
  '../lib:/usr/lib           new   yes'
  '$ORIGINAL/lib             new   yes'
  '/usr/lib:                 old   yes'
  '$ORIGIN                   old   no'
)
for row in "${cases[@]}"; do
  read -r given tags refused <<< "$row"
  [ "$tags" = new ] && tag_flag=-Wl,--enable-new-dtags || tag_flag=-Wl,--disable-new-dtags
  "$cc" "$work/main.c" -o "$work/case" "$tag_flag" "-Wl,-rpath,$given"
  read -r kind path <<< "$(run_path "$work/case")"
  [ "$path" = "$given" ] || fail "case [$given]: the linker wrote [$path]"
  [ "$tags" = new ] && want_kind=RUNPATH || want_kind=RPATH
  [ "$kind" = "$want_kind" ] || fail "case [$given]: $kind, not $want_kind"
  if [ -n "$(bad_entries "$path")" ]; then verdict=yes; else verdict=no; fi
  [ "$verdict" = "$refused" ] || fail "case $kind [$given]: refused=$verdict, expected $refused"
  mkdir -p "$work/tree-$refused" && cp "$work/case" "$work/tree-$refused/case-$RANDOM$RANDOM"
done
# The folder walk sees what the entry check sees.
(check_tree "$work/tree-yes" > /dev/null 2>&1) && fail "a tree with bad run paths passed"
check_tree "$work/tree-no" > /dev/null

if [ -n "$tree" ]; then
  check_tree "$tree"
  exit 0
fi
check_tree "$build/bin"
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; fail "cmake --install"; }
check_tree "$work/prefix"
