#!/usr/bin/env bash
# Runs the test command as a new user of another Debian release would: in a clean root of that
# release (debootstrap --variant=minbase), on a fresh clone of this repository's committed HEAD,
# `CI=true bash scripts/test.sh`; then `bash scripts/package.sh` there, and the .deb it makes is
# installed with apt-get into a second clean root of the release, which shows that its
# dependencies name that release's libraries. Needs root; installs debootstrap if it is missing.
#   sudo bash scripts/test-in-release.sh <release> [--keep]      e.g. trixie, bookworm
# DEBIAN_MIRROR chooses the mirror (debootstrap's default otherwise). The roots are made under
# /var/tmp and removed at the end unless --keep is given; the log of each step goes to stdout.
set -euo pipefail
release=${1:?usage: $0 <release> [--keep]}
keep=${2:-}
cd "$(dirname "$0")/.."
src=$PWD
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, chroot, mounts)" >&2; exit 2; }

if ! command -v debootstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 debootstrap
fi

work=$(mktemp -d "/var/tmp/dittley-$release.XXXXXX")
root=$work/root      # where the tests run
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
  end_processes_in "$root"; end_processes_in "$clean"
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
  env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM="${TERM:-dumb}" CI=true chroot "$r" "$@"
}

elapsed() { local s=$(($(date +%s) - $1)); printf '%d min %02d s' $((s / 60)) $((s % 60)); }

started=$(date +%s)
commit=$(git rev-parse HEAD)
echo "== $release: a clean root in $root (commit $(git rev-parse --short HEAD) of $(git rev-parse --abbrev-ref HEAD))"
# shellcheck disable=SC2086  # the mirror, if given, is one word
debootstrap --variant=minbase "$release" "$root" ${DEBIAN_MIRROR:-} >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; exit 1; }
cp -a "$root" "$clean"
echo "   debootstrap: $(elapsed "$started")"

# A fresh clone, as CI takes one: what is committed, nothing of this working tree.
git clone -q --no-local "$src" "$root/root/dittley"
git -C "$root/root/dittley" checkout -q --detach "$commit"

mount_into "$root"
step=$(date +%s)
status=0
in_root "$root" bash -c 'cd /root/dittley && bash scripts/test.sh' || status=$?
echo "== test command: exit $status after $(elapsed "$step")"

step=$(date +%s)
package_status=0
in_root "$root" bash -c 'cd /root/dittley && bash scripts/package.sh' || package_status=$?
echo "== package.sh: exit $package_status after $(elapsed "$step")"
end_processes_in "$root"
unmount_all

install_status=1
deb=$(ls "$root"/root/dittley/build/package/dittley_*.deb 2>/dev/null | head -1 || true)
if [ "$package_status" -eq 0 ] && [ -n "$deb" ]; then
  cp "$deb" "$clean/root/"
  mount_into "$clean"
  step=$(date +%s)
  install_status=0
  in_root "$clean" bash -c "cd /root && apt-get update -qq &&
    { DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ./$(basename "$deb") \
        >install.log 2>&1 || { tail -30 install.log; exit 1; }; } &&
    dpkg-query -W -f='\${Package} \${Version}: \${Status}\nDepends: \${Depends}\n' dittley && test -x /usr/bin/dittley" \
    </dev/null || install_status=$?
  echo "== $(basename "$deb") into a clean $release root: exit $install_status after $(elapsed "$step")"
  end_processes_in "$clean"
  unmount_all
fi

echo "== $release, commit $commit: test command exit $status, package exit $package_status," \
  "install exit $install_status; $(elapsed "$started") in all"
[ "$status" -eq 0 ] && [ "$package_status" -eq 0 ] && [ "$install_status" -eq 0 ]
