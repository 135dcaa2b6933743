#!/usr/bin/env bash
# Runs the test command as a new user of another Debian release would, and builds the package
# as the archive would. In a clean root of that release (debootstrap --variant=minbase), on a
# fresh clone of this repository's committed HEAD: `CI=true bash scripts/test.sh`, then
# `bash scripts/package.sh --source`. The source package is built as sbuild builds one: in a
# second clean root with build-essential and the declared build dependencies only
# (apt-get build-dep), as a user who is not root, without network (its own network namespace),
# tests included; lintian --pedantic then checks the .changes there. The .deb is installed with
# apt-get into a third clean root, which shows that its dependencies name that release's
# libraries, the package's autopkgtest runs there against it (autopkgtest ... -- null), and
# apt-get remove takes it away again.
# Needs root; installs debootstrap if it is missing.
#   sudo bash scripts/test-in-release.sh <release> [--keep] [--package-only]   e.g. trixie, bookworm
# --package-only leaves the test command out. DEBIAN_MIRROR chooses the mirror (debootstrap's
# default otherwise); DEB_BUILD_OPTIONS goes to the package build. The roots are made under
# /var/tmp and removed at the end unless --keep is given; the log of each step goes to stdout.
# DITTLEY_WINDOWS=0 leaves the test command's Windows stage out there too.
set -euo pipefail
release=${1:?usage: $0 <release> [--keep] [--package-only]}
shift
keep= package_only=
for option in "$@"; do
  case "$option" in
    --keep) keep=--keep ;;
    --package-only) package_only=1 ;;
    *) echo "usage: $0 <release> [--keep] [--package-only]" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
src=$PWD
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, chroot, mounts)" >&2; exit 2; }

if ! command -v debootstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 debootstrap
fi

work=$(mktemp -d "/var/tmp/dittley-$release.XXXXXX")
root=$work/root      # where the tests run and the source package is made
builder=$work/build  # build-essential and the build dependencies only, for building it
clean=$work/clean    # untouched after debootstrap, for installing the package
mounted=()

unmount_all() {
  local i m
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    m=${mounted[$i]}
    umount -R "$m" 2>/dev/null || umount -R -l "$m" || echo "could not unmount $m" >&2
  done
  mounted=()
}

# Whatever a step left running in a root (a server a failed test did not stop) keeps its mounts
# busy: it is ended by its process id.
end_processes_in() {  # <root>
  local p r
  for p in /proc/[0-9]*; do
    r=$(readlink "$p/root" 2>/dev/null) || continue
    case $r in "$1" | "$1"/*) kill -9 "${p#/proc/}" 2>/dev/null || true ;; esac
  done
}

finish() {
  local status=$?
  end_processes_in "$root"; end_processes_in "$builder"; end_processes_in "$clean"
  unmount_all
  if [ "$keep" = --keep ]; then
    echo "roots kept in $work"
  elif findmnt -rn -o TARGET | grep -q "^$work/"; then
    echo "something is still mounted under $work: left in place" >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM

mount_into() {  # <root>: what a build and the tests' private servers need; never shared back
  local r=$1
  mount -t proc proc "$r/proc" && mounted+=("$r/proc")
  mount --rbind /sys "$r/sys" && mount --make-rslave "$r/sys" && mounted+=("$r/sys")
  mount --bind /dev "$r/dev" && mount --make-private "$r/dev" && mounted+=("$r/dev")
  mount --bind /dev/pts "$r/dev/pts" && mounted+=("$r/dev/pts")
  mount -t tmpfs -o mode=1777 shm "$r/dev/shm" && mounted+=("$r/dev/shm")
  mount -t tmpfs -o mode=755 run "$r/run" && mounted+=("$r/run")
  cp -L /etc/resolv.conf "$r/etc/resolv.conf"
}

in_root() {  # <root> <command...>: as a login of root there, with a plain environment
  local r=$1; shift
  # DITTLEY_WINDOWS=0, if given, reaches the test command there (it leaves the Windows stage out).
  env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM="${TERM:-dumb}" CI=true ${DITTLEY_WINDOWS:+DITTLEY_WINDOWS="$DITTLEY_WINDOWS"} chroot "$r" "$@"
}

elapsed() { local s=$(($(date +%s) - $1)); printf '%d min %02d s' $((s / 60)) $((s % 60)); }

started=$(date +%s)
commit=$(git rev-parse HEAD)
echo "== $release: a clean root in $root (commit $(git rev-parse --short HEAD) of $(git rev-parse --abbrev-ref HEAD))"
# shellcheck disable=SC2086  # the mirror, if given, is one word
debootstrap --variant=minbase "$release" "$root" ${DEBIAN_MIRROR:-} >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; exit 1; }
cp -a "$root" "$clean"
cp -a "$root" "$builder"
echo "   debootstrap: $(elapsed "$started")"

# A fresh clone, as CI takes one: what is committed, nothing of this working tree.
git clone -q --no-local "$src" "$root/root/dittley"
git -C "$root/root/dittley" checkout -q --detach "$commit"

mount_into "$root"
status=0
if [ -z "$package_only" ]; then
  step=$(date +%s)
  in_root "$root" bash -c 'cd /root/dittley && bash scripts/test.sh' || status=$?
  echo "== test command: exit $status after $(elapsed "$step")"
fi

step=$(date +%s)
source_status=0
in_root "$root" bash -c 'cd /root/dittley && bash scripts/package.sh --source' || source_status=$?
echo "== package.sh --source: exit $source_status after $(elapsed "$step")"
end_processes_in "$root"
unmount_all

# The build as sbuild does it: the dependencies installed as root, with the network; the build
# itself as an ordinary user, in a network namespace of its own, with a plain environment.
package_status=1
lintian_status=1
if [ "$source_status" -eq 0 ]; then
  mkdir -p "$builder/build"
  cp "$root"/root/dittley/build/package/dittley_* "$builder/build/"
  dsc=$(cd "$builder/build" && ls dittley_*.dsc)
  mount_into "$builder"
  step=$(date +%s)
  package_status=0
  in_root "$builder" bash -c "apt-get update -qq && export DEBIAN_FRONTEND=noninteractive &&
    apt-get install -y -q --no-install-recommends build-essential >/build/deps.log 2>&1 &&
    apt-get build-dep -y -q --no-install-recommends ./build/$dsc >>/build/deps.log 2>&1 &&
    useradd --create-home --shell /bin/bash builder && chown -R builder: /build" </dev/null ||
    { tail -30 "$builder/build/deps.log"; package_status=1; }
  echo "   build dependencies: $(elapsed "$step")"
  if [ "$package_status" -eq 0 ]; then
    step=$(date +%s)
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin unshare --net chroot --userspec=builder:builder "$builder" \
      env -i PATH=/usr/bin:/bin HOME=/nonexistent LANG=C.UTF-8 TERM="${TERM:-dumb}" \
      DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-}" bash -c "cd /build && dpkg-source -x $dsc dittley >/dev/null &&
        cd dittley && dpkg-buildpackage -us -uc --build=full" >"$work/build.log" 2>&1 </dev/null || package_status=$?
    grep -E '^(dpkg-buildpackage: info|[0-9]+% tests passed)' "$work/build.log" || true
    [ "$package_status" -eq 0 ] || tail -40 "$work/build.log"
    echo "== the source package built in a clean $release root as a user, without network: exit $package_status" \
      "after $(elapsed "$step") (log: $work/build.log)"
  fi
  if [ "$package_status" -eq 0 ]; then
    step=$(date +%s)
    lintian_status=0
    in_root "$builder" bash -c "DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends lintian \
        >/build/lintian-install.log 2>&1 || { tail -20 /build/lintian-install.log; exit 1; }
      cd /build && lintian --version && lintian --pedantic --display-info --display-experimental --fail-on error,warning \
        dittley_*.changes >lintian.log 2>&1; status=\$?; cat lintian.log; [ \$status -eq 0 ] || exit \$status
      # Nothing but lintian's own remark on Debian 12 that the override for Debian 13's tag is unused.
      ! grep -Ev 'running with root|^N: |^I: dittley source: unused-override out-of-date-standards-version ' lintian.log" \
      </dev/null ||
      lintian_status=$?
    echo "== lintian --pedantic on the .changes: exit $lintian_status after $(elapsed "$step")"
  fi
  end_processes_in "$builder"
  unmount_all
fi

install_status=1
deb=$(ls "$builder"/build/dittley_*.deb 2>/dev/null | head -1 || true)
if [ "$package_status" -eq 0 ] && [ -n "$deb" ]; then
  cp "$builder"/build/dittley_* "$builder"/build/dittley-dbgsym_* "$clean/root/"
  changes=$(cd "$builder/build" && ls dittley_*.changes)
  mount_into "$clean"
  step=$(date +%s)
  install_status=0
  in_root "$clean" bash -c "cd /root && apt-get update -qq &&
    { DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ./$(basename "$deb") \
        >install.log 2>&1 || { tail -30 install.log; exit 1; }; } &&
    dpkg-query -W -f='\${Package} \${Version}: \${Status}\nDepends: \${Depends}\n' dittley && test -x /usr/bin/dittley" \
    </dev/null || install_status=$?
  echo "== $(basename "$deb") into a clean $release root: exit $install_status after $(elapsed "$step")"
  autopkgtest_status=1
  if [ "$install_status" -eq 0 ]; then
    step=$(date +%s)
    autopkgtest_status=0
    in_root "$clean" bash -c "cd /root && { DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        autopkgtest dpkg-dev >autopkgtest-install.log 2>&1 || { tail -30 autopkgtest-install.log; exit 1; }; } &&
      autopkgtest ./$changes -- null" </dev/null || autopkgtest_status=$?
    echo "== autopkgtest against the installed package: exit $autopkgtest_status after $(elapsed "$step")"
    [ "$autopkgtest_status" -eq 0 ] || install_status=$autopkgtest_status
    # And apt-get remove takes its files and its own folder away again (folders it shares with
    # other packages may stay).
    files="$(in_root "$clean" dpkg-query -L dittley | while read -r f; do [ -d "$clean$f" ] || echo "$f"; done)
/usr/share/dittley"
    remove_status=0
    in_root "$clean" bash -c 'DEBIAN_FRONTEND=noninteractive apt-get remove -y -q dittley >remove.log 2>&1' </dev/null ||
      remove_status=$?
    left=$(for f in $files; do [ ! -e "$clean$f" ] || echo "$f"; done)
    [ -z "$left" ] || { echo "left after apt-get remove: $left"; remove_status=1; }
    echo "== apt-get remove dittley: exit $remove_status, its $(wc -l <<<"$files") files and its folder gone"
    [ "$remove_status" -eq 0 ] || install_status=$remove_status
  fi
  end_processes_in "$clean"
  unmount_all
fi

tests="test command exit $status"
[ -z "$package_only" ] || tests="test command left out"
echo "== $release, commit $commit: $tests, source package exit $source_status," \
  "package build exit $package_status, lintian exit $lintian_status, install and autopkgtest exit $install_status;" \
  "$(elapsed "$started") in all"
[ "$status" -eq 0 ] && [ "$source_status" -eq 0 ] && [ "$package_status" -eq 0 ] && [ "$lintian_status" -eq 0 ] &&
  [ "$install_status" -eq 0 ]
