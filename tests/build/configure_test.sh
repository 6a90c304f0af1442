#!/usr/bin/env bash
# Configures the source tree afresh in a table of ways and checks what each one gives:
#   - a configure that names no build type (or an empty one) builds RelWithDebInfo, with
#     its optimisation and debug information on every compile command; one that names a
#     type keeps it;
#   - TOVRA_ONLY_DIRS limits the source folders and their tests alike, and a name that
#     is none of the source folders stops the configure with a message naming it.
# Only the smallest folder is configured, so each configure takes seconds.
#
# usage: configure_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/tovra-configure.XXXXXX)
trap 'rm -rf "$work"' EXIT

cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

# configure NAME ARGS...: configures into $work/NAME; its output goes to NAME.log.
configure() {
  local name=$1
  shift
  cmake -S "$source_dir" -B "$work/$name" -G Ninja -DTOVRA_BUILD_BENCHMARKS=OFF "$@" > "$work/$name.log" 2>&1
}

cases=(
  # name      build-type argument            expected type   expected flags
  'none       -                              RelWithDebInfo  -O2 -g'
  'empty      -DCMAKE_BUILD_TYPE=            RelWithDebInfo  -O2 -g'
  'debug      -DCMAKE_BUILD_TYPE=Debug       Debug           -g'
  'release    -DCMAKE_BUILD_TYPE=Release     Release         -O3'
)
for row in "${cases[@]}"; do
  read -r name arg type flags <<< "$row"
  args=(-DTOVRA_ONLY_DIRS=platform/async -DTOVRA_BUILD_TESTS=OFF)
  [ "$arg" = - ] || args+=("$arg")
  configure "$name" "${args[@]}" || { cat "$work/$name.log" >&2; fail "$name: configure failed"; }
  got=$(cache_value "$work/$name" CMAKE_BUILD_TYPE)
  [ "$got" = "$type" ] || fail "$name: build type '$got', expected '$type'"
  commands=$work/$name/compile_commands.json
  grep -q '"command"' "$commands" || fail "$name: no compile commands"
  for flag in $flags; do
    if grep '"command"' "$commands" | grep -qv -- " $flag "; then
      fail "$name: a compile command lacks $flag"
    fi
  done
  echo "$name: $got ($flags)"
done

# One list of source folders: limiting it limits the tests too.
configure only-async -DTOVRA_ONLY_DIRS=platform/async -DTOVRA_BUILD_TESTS=ON \
  || { cat "$work/only-async.log" >&2; fail "only-async: configure failed"; }
[ -d "$work/only-async/tests/platform/async" ] || fail "only-async: the folder's tests are not configured"
for other in platform/channels app host; do
  [ ! -e "$work/only-async/$other" ] || fail "only-async: $other is configured"
  [ ! -e "$work/only-async/tests/$other" ] || fail "only-async: the tests of $other are configured"
done
echo "only-async: platform/async and its tests alone"

if configure unknown "-DTOVRA_ONLY_DIRS=platform/async;platform/nothing" -DTOVRA_BUILD_TESTS=OFF; then
  fail "unknown: a folder that is none of the source folders was accepted"
fi
grep -q "TOVRA_ONLY_DIRS names 'platform/nothing'" "$work/unknown.log" \
  || { cat "$work/unknown.log" >&2; fail "unknown: the message does not name the folder"; }
echo "unknown: refused, naming platform/nothing"
