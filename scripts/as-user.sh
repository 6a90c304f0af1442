# Sourced by the scripts that build Tovra for a user (run.sh, package.sh): they run as
# that user, and call sudo themselves only to install packages.

# refuse_sudo_user WHAT COMMAND
# Stops a script that sudo started for a user, after saying WHAT and the COMMAND to run
# instead: as root it would leave files in the user's tree that the user cannot change.
# Root by itself (a container, CI) goes on: the tree is root's own.
refuse_sudo_user() {
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    {
      echo "$(basename "$0"): started with sudo by $SUDO_USER; $1"
      echo "  $2"
    } >&2
    exit 1
  fi
}

# require_writable_build DIR
# Stops with what to do when DIR holds files this user cannot change, such as a build
# folder that an earlier run with sudo made.
require_writable_build() {
  local dir=$1 foreign
  [ "$(id -u)" -ne 0 ] && [ -e "$dir" ] || return 0
  foreign=$(find "$dir" -maxdepth 2 ! -user "$(id -u)" -print -quit 2> /dev/null || true)
  if [ -n "$foreign" ] || [ ! -w "$dir" ]; then
    {
      echo "$(basename "$0"): $dir holds files that $(id -un) cannot change (${foreign:-$dir} belongs to $(stat -c %U "${foreign:-$dir}"));"
      echo "an earlier run as root probably made them. Give the folder back with:"
      echo "  sudo chown -R $(id -un): $(printf '%q' "$dir")"
      echo "or remove it with: sudo rm -rf $(printf '%q' "$dir")"
    } >&2
    exit 1
  fi
}
