#!/usr/bin/env bash
# Installs the Debian packages Dittley needs, by purpose:
#   --run      building and running the program (compilers, Qt, PortAudio and libpulse, fonts);
#              never a sound server, X server or test tool, so a desktop's sound set-up stays as it is
#   --package  in addition, what scripts/package.sh needs to make the .deb
#   --test     in addition, the test frameworks, private servers and tools the tests start
# Without options: all of them.
set -euo pipefail
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev qt6-qpa-plugins
  libwayland-dev
  libxcb1-dev
  portaudio19-dev libpulse-dev libasound2-dev libjack-jackd2-dev
  fonts-liberation
)
package_packages=(
  dpkg-dev file
)
test_packages=(
  libgtest-dev
  pulseaudio pulseaudio-utils sox libsox-fmt-pulse libasound2-plugins
  pipewire pipewire-bin pipewire-pulse wireplumber
  xvfb xdotool x11-utils imagemagick openbox
  weston qt6-wayland mutter kwin-wayland kwin-style-breeze xwayland
  libx11-dev libxtst-dev libatspi2.0-dev at-spi2-core dbus-daemon libglib2.0-bin
  orca speech-dispatcher
  lintian appstream desktop-file-utils librsvg2-bin dpkg-dev fakeroot file
  clang libclang-rt-dev
)

[ $# -eq 0 ] && set -- --run --package --test
packages=()
for purpose in "$@"; do
  case "$purpose" in
    --run) packages+=("${run_packages[@]}") ;;
    --package) packages+=("${package_packages[@]}") ;;
    --test) packages+=("${test_packages[@]}") ;;
    *) echo "usage: $0 [--run] [--package] [--test]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 $(printf '%s\n' "${missing[@]}" | sort -u)
