#!/usr/bin/env bash
# Installs the Debian packages Dittley needs, by purpose:
#   --run      building and running the program (compilers, Qt, PortAudio and libpulse, fonts);
#              never a sound server, X server or test tool, so a desktop's sound set-up stays as it is
#   --source   what making the source package needs (scripts/package.sh --source)
#   --package  in addition, what building the Debian package needs (scripts/package.sh)
#   --test     in addition, the test frameworks, private servers and tools the tests start
# Without options: all of them.
# What building needs is read from debian/control's Build-Depends, the one list of it: entries
# marked <!nocheck> are what the build's own tests need, debhelper-compat names debhelper.
set -euo pipefail
cd "$(dirname "$0")/.."

build_depends() {  # prints each Build-Depends entry as "<package> <profile or nothing>"
  awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
       on && /^[ \t]/ { print; next }
       { on = 0 }' debian/control |
    tr ',' '\n' | sed -E 's/\([^)]*\)//g; s/\[[^]]*\]//g; s/[[:space:]]+/ /g; s/^ //; s/ $//' | grep -v '^$'
}
build_packages=() check_packages=()
while read -r name profile; do
  case "$name $profile" in
    "debhelper-compat "*) ;;  # the package debhelper, which only --package wants
    *"<!nocheck>"*) check_packages+=("$name") ;;
    *) build_packages+=("$name") ;;
  esac
done < <(build_depends)
[ ${#build_packages[@]} -gt 0 ] || { echo "$0: no Build-Depends read from debian/control" >&2; exit 1; }

run_packages=(
  build-essential ninja-build "${build_packages[@]}"
  qt6-qpa-plugins fonts-liberation
)
source_packages=(
  dpkg-dev git xz-utils
)
package_packages=(
  debhelper "${source_packages[@]}" "${build_packages[@]}" "${check_packages[@]}"
)
test_packages=(
  "${check_packages[@]}"
  pulseaudio pulseaudio-utils sox libsox-fmt-pulse libasound2-plugins
  pipewire pipewire-bin pipewire-pulse wireplumber
  xvfb xauth xdotool x11-utils imagemagick openbox strace inotify-tools
  weston qt6-wayland mutter kwin-wayland kwin-style-breeze xwayland sway
  libx11-dev libxtst-dev libatspi2.0-dev at-spi2-core dbus-daemon libglib2.0-bin
  orca speech-dispatcher
  lintian autopkgtest appstream desktop-file-utils librsvg2-bin file diffoscope-minimal
  clang libclang-rt-dev
)

[ $# -eq 0 ] && set -- --run --package --test
packages=()
for purpose in "$@"; do
  case "$purpose" in
    --run) packages+=("${run_packages[@]}") ;;
    --source) packages+=("${source_packages[@]}") ;;
    --package) packages+=("${package_packages[@]}") ;;
    --test) packages+=("${test_packages[@]}") ;;
    *) echo "usage: $0 [--run] [--source] [--package] [--test]" >&2; exit 2 ;;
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
