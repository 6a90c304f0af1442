#!/usr/bin/env bash
# Checks who runs what in the scripts a user starts (install-deps.sh, run.sh,
# package.sh), against stand-ins for the system's tools: dpkg-query reports the packages
# named in FAKE_MISSING as missing, sudo behaves as FAKE_SUDO says (nopasswd, denied or
# absent), id answers FAKE_UID, and apt-get and cmake only record how they were called.
# Each case of the table gives who runs the script and what must happen:
#   - apt runs only when packages are missing, directly as root, through sudo as a user;
#   - a user without sudo gets the commands to run as root, and nothing is installed;
#   - run.sh started with sudo installs the packages, then stops before building;
#   - a build folder made by root stops a user's run with how to give it back.
# usage: user_scripts_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/tovra-user-scripts.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/nosudo"

stub() {
  printf '#!/usr/bin/env bash\n%s\n' "$2" > "$work/bin/$1"
  chmod +x "$work/bin/$1"
}
stub id 'case "$1" in -u) echo "$FAKE_UID" ;; -un) echo fakeuser ;; *) exec /usr/bin/id "$@" ;; esac'
stub dpkg-query 'for m in $FAKE_MISSING; do [ "${!#}" = "$m" ] && exit 1; done; echo "install ok installed"'
stub apt-get 'echo "apt-get $* as uid $FAKE_UID, frontend ${DEBIAN_FRONTEND:-unset}" >> "$FAKE_LOG"'
stub cmake 'echo "cmake $*" >> "$FAKE_LOG"; exit 1'
# Like sudo, it runs the command as root with a cleared environment.
stub sudo 'echo "sudo $*" >> "$FAKE_LOG"
if [ "$FAKE_SUDO" = nopasswd ]; then
  [ "$1" = -n ] && shift
  exec env -i PATH="$PATH" FAKE_LOG="$FAKE_LOG" FAKE_UID=0 "$@"
fi
echo "sudo: a password is required" >&2; exit 1'
# The system tools the scripts use, and nothing else: a PATH of these alone has no sudo.
mkdir -p "$work/system"
for tool in bash env true dirname basename cat grep sed find stat mkdir rm ls head tr nproc; do
  ln -s "$(type -P "$tool")" "$work/system/$tool"
done
for tool in id dpkg-query apt-get cmake; do ln -s "$work/bin/$tool" "$work/nosudo/$tool"; done

cases=(
  # script          uid   sudo      missing  sudo-user  build     expected
  'install-deps.sh  0     absent    libsoxr-dev  -      -         apt-as-root'
  'install-deps.sh  0     absent    -        -          -         nothing'
  'install-deps.sh  1234  nopasswd  -        -          -         nothing'
  'install-deps.sh  1234  nopasswd  libsoxr-dev  -      -         apt-through-sudo'
  'install-deps.sh  1234  absent    libsoxr-dev  -      -         asks-for-root'
  'install-deps.sh  1234  denied    libsoxr-dev  -      -         asks-for-root'
  'run.sh           0     absent    libsoxr-dev  alice  -         apt-then-refuse'
  'run.sh           0     absent    -        alice      -         refuse'
  'run.sh           0     absent    -        -          -         builds'
  'run.sh           1234  nopasswd  -        -          -         builds'
  'run.sh           1234  nopasswd  -        -          root      build-is-roots'
  'package.sh       1234  nopasswd  -        -          root      build-is-roots'
  'package.sh       1234  absent    libsoxr-dev  -      -         asks-for-root'
)
for row in "${cases[@]}"; do
  read -r script uid sudo missing sudo_user build expected <<< "$row"
  name="$script/$uid/$sudo/$missing/$sudo_user/$build"
  log=$work/calls
  : > "$log"
  rm -rf "$work/build"
  if [ "$build" = root ]; then mkdir -p "$work/build/bin" && touch "$work/build/CMakeCache.txt"; fi
  path=$work/bin
  [ "$sudo" = absent ] && path=$work/nosudo
  [ "$missing" = - ] && missing=""
  [ "$sudo_user" = - ] && sudo_user=""
  status=0
  env -u SUDO_USER PATH="$path:$work/system" FAKE_UID="$uid" FAKE_SUDO="$sudo" FAKE_MISSING="$missing" \
    FAKE_LOG="$log" TOVRA_BUILD_DIR="$work/build" ${sudo_user:+SUDO_USER=$sudo_user} \
    bash "$source_dir/scripts/$script" < /dev/null > "$work/out" 2>&1 || status=$?
  calls=$(cat "$log")
  out=$(cat "$work/out")
  case "$expected" in
    nothing)
      [ "$status" -eq 0 ] && [ -z "$calls" ] || fail "$name: status $status, calls: $calls" ;;
    apt-as-root | apt-through-sudo)
      [ "$status" -eq 0 ] || fail "$name: status $status: $out"
      grep -qx "apt-get update -q as uid 0, frontend noninteractive" <<< "$calls" \
        && grep -qx "apt-get install -y -q --no-install-recommends libsoxr-dev as uid 0, frontend noninteractive" <<< "$calls" \
        || fail "$name: apt did not install just libsoxr-dev as root: $calls"
      if [ "$expected" = apt-as-root ]; then
        ! grep -q '^sudo' <<< "$calls" || fail "$name: root called sudo: $calls"
      else
        grep -q '^sudo .*apt-get install' <<< "$calls" \
          || fail "$name: apt did not go through sudo: $calls"
      fi ;;
    asks-for-root)
      [ "$status" -ne 0 ] || fail "$name: went on without the packages"
      ! grep -q apt-get <<< "$calls" || fail "$name: ran apt: $calls"
      grep -q "^  sudo bash .*/install-deps.sh" <<< "$out" && grep -q "^  su -c 'bash .*/install-deps.sh" <<< "$out" \
        || fail "$name: does not say what to run as root: $out" ;;
    apt-then-refuse | refuse)
      [ "$status" -ne 0 ] || fail "$name: went on as root"
      ! grep -q '^cmake' <<< "$calls" || fail "$name: built as root: $calls"
      if [ "$expected" = apt-then-refuse ]; then
        grep -q "install .* libsoxr-dev as uid 0, frontend noninteractive" <<< "$calls" || fail "$name: did not install: $calls"
      fi
      grep -q "started with sudo by alice" <<< "$out" && grep -q "bash .*/scripts/run.sh" <<< "$out" \
        || fail "$name: does not say to run it as the user: $out" ;;
    builds)
      grep -q '^cmake -S' <<< "$calls" || fail "$name: did not build: $out" ;;
    build-is-roots)
      [ "$status" -ne 0 ] || fail "$name: went on"
      ! grep -q '^cmake' <<< "$calls" || fail "$name: built into a folder it cannot change: $calls"
      grep -q "sudo chown -R fakeuser: .*build" <<< "$out" || fail "$name: does not say how to give the folder back: $out" ;;
    *) fail "$name: unknown expectation $expected" ;;
  esac
  echo "$name: $expected"
done
