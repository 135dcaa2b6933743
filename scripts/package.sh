#!/usr/bin/env bash
# Makes Dittley's Debian source package and builds the binary package from it, as the archive
# builds one: the orig tarball is the tree without debian/ (git archive), debian/ goes beside it,
# and dpkg-buildpackage builds with Debian's flags and runs the tests that need nothing but the
# build. In build/package/ (or the folder given):
#   dittley_<version>.orig.tar.xz, dittley_<version>-1.debian.tar.xz, dittley_<version>-1.dsc,
#   dittley_<version>-1_<arch>.deb (and its -dbgsym), .buildinfo, .changes
# Install with: sudo apt-get install ./build/package/dittley_<version>-1_<arch>.deb
#   bash scripts/package.sh [--source] [<folder>]   --source: the source package only
# The tree is what git tracks, with its uncommitted changes. DEB_BUILD_OPTIONS is honoured
# (nocheck, parallel=N: all processors unless it says otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
source_only=
[ "${1:-}" = --source ] && { source_only=1; shift; }
out=${1:-build/package}
if [ -n "$source_only" ]; then
  bash scripts/install-deps.sh --source
else
  bash scripts/install-deps.sh --run --package
fi

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
upstream=${version%-*}
project=$(sed -n 's/^project(Dittley VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$upstream" = "$project" ] ||
  { echo "$0: debian/changelog is at $upstream, CMakeLists.txt at $project" >&2; exit 1; }

# HEAD, or a commit of the working tree's tracked files where they differ from it (made without
# touching the index, the tree or any branch).
rev=$(git -c user.name=package.sh -c user.email=package.sh@localhost stash create)
rev=${rev:-HEAD}

mkdir -p "$out"
out=$(cd "$out" && pwd)
tree=$out/dittley-$upstream
rm -rf "$tree" "$out"/dittley_"$upstream"* "$out"/dittley-dbgsym_"$upstream"*
git archive --format=tar --prefix="dittley-$upstream/" "$rev" -- . ':(exclude)debian' |
  xz -6 -T1 >"$out/dittley_$upstream.orig.tar.xz"
git archive --format=tar --prefix="dittley-$upstream/" "$rev" | tar -x -C "$out"

options=${DEB_BUILD_OPTIONS:-}
[[ " $options " == *" parallel="* ]] || options="$options parallel=$(nproc)"
cd "$tree"
if [ -n "$source_only" ]; then
  dpkg-source -b .
else
  DEB_BUILD_OPTIONS=${options# } dpkg-buildpackage -us -uc --build=full
fi
cd "$out"
rm -rf "$tree"
ls "$out"/dittley_"$version"*
