#!/usr/bin/env bash
# Builds the Debian package build/package/dittley_<version>-1_<arch>.deb: a Release build with
# Debian's hardening flags, installed to /usr by CPack, with its library dependencies read from
# the binary. Install it with: sudo apt-get install ./build/package/dittley_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --run --package
build=build/package

# The flags Debian builds its own packages with (stack protector, fortify, relro, bindnow, PIE).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS

cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DDITTLEY_TESTS=OFF -DDITTLEY_BENCH=OFF >/dev/null
cmake --build $build -j "$(nproc)"
rm -f $build/dittley_*.deb
(cd $build && cpack -G DEB >/dev/null)
ls $build/dittley_*.deb
