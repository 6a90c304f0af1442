#!/usr/bin/env bash
# Installs the Debian 12 packages Tovra needs.
#   install-deps.sh --run   what building and running the application need (run.sh):
#                           no test tools and no sound-server daemon, since a desktop
#                           already runs PulseAudio or PipeWire.
#   install-deps.sh --package  that and what building the Debian package needs
#                           (scripts/package.sh).
#   install-deps.sh         all of that and everything the tests need (test.sh).
# Idempotent: when everything is present it returns after one dpkg query.
set -euo pipefail

RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-qpa-plugins qt6-wayland qml6-module-qtquick qml6-module-qtquick-controls
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtqml-workerscript qml6-module-qtquick-shapes
  qml6-module-qtquick-dialogs qml6-module-qtqml
  libxcb1-dev qtkeychain-qt6-dev librsvg2-bin
  libpulse-dev libsoxr-dev
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us
  libgl1-mesa-dri libegl-mesa0
  fonts-inter fonts-material-design-icons-iconfont
)

# Tests: a private sound server and its tools, a keyring, a headless display, an X server
# with a virtual card and the tools that change its screens, a small window manager, the
# accessibility bus and its client library (what a screen reader hears), test speech, the test and benchmark libraries, the sanitizer toolchain with its
# symbolizer, the formatter, and the validators and packaging tools of the package
# checks.
TEST_PACKAGES=(
  qml6-module-qttest
  gnome-keyring libsecret-tools dbus dbus-x11
  pulseaudio pulseaudio-utils sox
  pocketsphinx-testdata
  libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev
  xvfb xauth x11-utils openbox xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils xdotool
  at-spi2-core libatspi2.0-dev
  clang libclang-rt-14-dev llvm-14 clang-format-14
  desktop-file-utils appstream debootstrap
)

# Building the Debian package (scripts/package.sh): CPack's dependency scan.
PACKAGE_PACKAGES=(dpkg-dev file)

case "${1:-}" in
  --run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  --package) PACKAGES=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}") ;;
  "") PACKAGES=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [--run | --package]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

# Only apt runs as root: through sudo when this runs as a user and sudo can be used
# (without a password, or asking for it on a terminal); otherwise the script stops and
# says what to run as root.
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo > /dev/null && { sudo -n true 2> /dev/null || { [ -t 0 ] && sudo -v; }; }; then
    SUDO=(sudo)
  else
    self=$(printf '%q' "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")")
    mode=${1:+ $1}
    {
      echo "These Debian packages are missing: ${missing[*]}"
      echo "Installing them needs root, and sudo is not available to $(id -un) here."
      echo "Install them as root, then run this again as $(id -un):"
      echo "  sudo bash $self$mode"
      echo "or, where there is no sudo:"
      echo "  su -c 'bash $self$mode'"
    } >&2
    exit 1
  fi
fi
# (sudo clears the environment: the setting goes on apt's command line.)
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
