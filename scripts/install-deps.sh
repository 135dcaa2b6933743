#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Dittley needs.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins
  libxcb1-dev
  portaudio19-dev libpulse-dev libasound2-dev libjack-jackd2-dev libasound2-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation
  pulseaudio pulseaudio-utils sox libsox-fmt-pulse
  xvfb xdotool x11-utils imagemagick openbox
  libx11-dev libxtst-dev libatspi2.0-dev at-spi2-core dbus-daemon libglib2.0-bin
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
