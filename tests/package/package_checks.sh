#!/usr/bin/env bash
# Checks of the Debian package: package_checks.sh <check> <build dir> <work dir> <version>
#   build        makes the source and binary packages with scripts/package.sh (without the build's
#                own tests: the suite runs them) and unpacks the .deb into <work>/root
#   contents     the files it installs, their formats, its control fields, the source package
#   lintian      Debian's package checker, pedantic, on the .changes: not one tag but those
#                overridden in debian/ with their reasons
#   validators   the desktop entry and the AppStream metadata as desktops and software centres read them
#   autopkgtest  the package's own autopkgtest (debian/tests/) against the unpacked program
#   reproducible the package made again in another folder, another umask, locale and time zone:
#                the same .deb, byte for byte (diffoscope says where, if not)
#   icons        the committed PNG icons are the scalable icon rendered at their sizes
set -euo pipefail
check=$1 build=$2 work=$3 version=$4
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
root=$work/root
id=org.dittley.dittley
arch=$(dpkg --print-architecture)
deb=$work/out/dittley_${version}-1_${arch}.deb
changes=$work/out/dittley_${version}-1_${arch}.changes
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

package() {  # <folder>: scripts/package.sh into it, its log beside it
  local status=0
  DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" bash "$source_dir/scripts/package.sh" "$1" >"$1.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { tail -40 "$1.log"; fail "scripts/package.sh ended with status $status"; exit 1; }
}

case "$check" in
build)
  rm -rf "$work"
  mkdir -p "$work"
  package "$work/out"
  [ -f "$deb" ] || { ls -l "$work/out"; fail "no package named $(basename "$deb")"; exit 1; }
  dpkg-deb -x "$deb" "$root"
  echo "made $(cd "$work/out" && ls) in $work/out; unpacked $(basename "$deb") into $root"
  ;;

contents)
  # Exactly these files, nothing more: a stray file (the help in bin/, say) fails too.
  expected=(
    usr/bin/dittley
    usr/share/applications/$id.desktop
    usr/share/dittley/Dittleyhelp.html
    usr/share/doc/dittley/changelog.Debian.gz
    usr/share/doc/dittley/copyright
    usr/share/icons/hicolor/scalable/apps/$id.svg
    usr/share/lintian/overrides/dittley
    usr/share/man/man1/dittley.1.gz
    usr/share/metainfo/$id.metainfo.xml
  )
  for size in 16 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done
  diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
    fail "the package's files differ from the expected list (< expected, > in the package)"

  [ -x "$root/usr/bin/dittley" ] || fail "usr/bin/dittley is not executable"
  if readelf -d "$root/usr/bin/dittley" | grep -qE 'RPATH|RUNPATH'; then fail "the installed program keeps a library path"; fi

  for size in 16 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
    file -b "$png" | grep -q "PNG image data, $size x $size," || fail "$png: $(file -b "$png")"
  done
  file -b "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" | grep -q SVG || fail "the scalable icon is no SVG"

  # The desktop entry starts the installed program and names the installed icon.
  desktop=$root/usr/share/applications/$id.desktop
  field() { sed -n "s/^$1=//p" "$desktop"; }
  exec_command=$(field Exec | cut -d' ' -f1)
  [ -x "$root/usr/bin/$exec_command" ] || fail "Exec=$(field Exec) is not the installed program"
  [ "$(field Icon)" = "$id" ] || fail "Icon=$(field Icon)"
  [ "$(field Comment)" = "Practice Morse Code Oscillator" ] || fail "Comment=$(field Comment)"
  for category in Education HamRadio; do
    field Categories | tr ';' '\n' | grep -qx "$category" || fail "Categories lacks $category"
  done
  grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo lacks release $version"

  # The manual page reads without warnings and says what it must.
  page=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/dittley.1.gz" 2>"$work/man.warnings")
  [ ! -s "$work/man.warnings" ] || { cat "$work/man.warnings"; fail "man warns about dittley.1"; }
  for text in "takes no options" "Dittley.ini" "Alt+M" "Alt+H"; do
    grep -qF "$text" <<<"$page" || fail "the manual page does not say \"$text\""
  done
  zcat "$root/usr/share/doc/dittley/changelog.Debian.gz" | head -1 | grep -qF "dittley ($version-1)" ||
    fail "changelog.Debian.gz does not start with this version"

  # Libraries only, PortAudio and libpulse among them; a sound server is recommended, never required.
  depends=$(dpkg-deb -f "$deb" Depends)
  recommends=$(dpkg-deb -f "$deb" Recommends)
  echo "Depends: $depends"
  echo "Recommends: $recommends"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "Version $(dpkg-deb -f "$deb" Version)"
  for needed in libpulse0 libportaudio2 libqt6widgets6; do
    grep -qE "(^|[ ,|])$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed"
  done
  # The toolkit's platform interface ties the program to the Qt release it was built with.
  qt_abi=$(dpkg-query -W -f='${Provides},' 'libqt6core6*' | grep -o 'qt6-base-abi (= [^)]*)')
  grep -qF "$qt_abi" <<<"$depends" || fail "Depends lacks $qt_abi"
  tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g' | grep -v '^$' | while read -r p; do
    [[ $p == lib* || $p == qt6-base-abi ]] || echo "$p"
  done >"$work/not-libraries"
  [ ! -s "$work/not-libraries" ] || fail "Depends names more than libraries: $(tr '\n' ' ' <"$work/not-libraries")"
  grep -qE 'pipewire-pulse|pulseaudio' <<<"$recommends" || fail "Recommends names no sound server"

  # The source package: the orig tarball is the tree without debian/, which the Debian tarball holds.
  dsc=$work/out/dittley_${version}-1.dsc
  grep -qx 'Format: 3.0 (quilt)' "$dsc" || fail "$(basename "$dsc") is not 3.0 (quilt)"
  orig=$(tar -tJf "$work/out/dittley_${version}.orig.tar.xz")
  grep -qx "dittley-$version/CMakeLists.txt" <<<"$orig" || fail "the orig tarball lacks CMakeLists.txt"
  if grep -q "^dittley-$version/debian/" <<<"$orig"; then fail "the orig tarball holds debian/"; fi
  # Listed whole first: grep -q ending early would fail tar with SIGPIPE under pipefail.
  debian_files=$(tar -tJf "$work/out/dittley_${version}-1.debian.tar.xz")
  grep -qx 'debian/rules' <<<"$debian_files" || fail "the Debian tarball lacks debian/rules"
  ;;

lintian)
  # Every level, pedantic and experimental included: not one tag may remain. The overrides and
  # their reasons are in debian/dittley.lintian-overrides and debian/source/lintian-overrides.
  # One remark is lintian's own and cannot be overridden: Debian 12's lintian finds the override
  # of out-of-date-standards-version, which only Debian 13's emits, unused.
  levels=(--pedantic --display-info --display-experimental)
  status=0
  lintian "${levels[@]}" --fail-on error,warning "$changes" >"$work/lintian.log" 2>&1 || status=$?
  grep -Ev 'running with root privileges|^N: ' "$work/lintian.log" >"$work/lintian.tags" || true
  cat "$work/lintian.tags"
  [ "$status" -eq 0 ] || fail "lintian ended with status $status"
  if grep -Ev '^I: dittley source: unused-override out-of-date-standards-version ' "$work/lintian.tags" | grep -q .; then
    fail "lintian reports tags that are not overridden"
  fi
  echo "overridden:"
  lintian "${levels[@]}" --show-overrides "$changes" 2>/dev/null | sed -n 's/^O: //p' |
    sed -E 's/ [0-9]+ > 512 \[.*\]/ .../' | sort | uniq -c
  ;;

validators)
  # desktop-file-validate's only remark may be a hint: it suggests a second main category
  # (Network or Audio) beside HamRadio, which would show the program twice in the menus.
  desktop-file-validate "$root/usr/share/applications/$id.desktop" >"$work/desktop.log" 2>&1 ||
    fail "desktop-file-validate fails"
  cat "$work/desktop.log"
  if grep -v ': hint: ' "$work/desktop.log" | grep -q .; then fail "desktop-file-validate reports more than hints"; fi
  # AppStream: the metadata alone, then with the desktop entry and icons it refers to. Not one
  # remark of any level, pedantic included, but two that name no fault of the metadata:
  # - url-homepage-missing (a warning from appstream 1.0 on): Dittley has no home page, and its
  #   metadata names none rather than a made-up one;
  # - unknown-tag developer (a note of appstream before 1.0, Debian 12's 0.16): the <developer>
  #   element 1.0 asks for in place of <developer_name>, which those versions do not know yet.
  # The validator's own verdict is then "failed" for the warning: every line of what it says is
  # read instead, and anything but these remarks, file names and its summary fails.
  allowed='url-homepage-missing'
  version=$(appstreamcli --version | sed -n 's/^AppStream version: //p')
  dpkg --compare-versions "$version" lt 1.0 && allowed+='|unknown-tag developer'
  for run in "validate --no-net --pedantic $root/usr/share/metainfo/$id.metainfo.xml" \
             "validate-tree --no-net --pedantic $root"; do
    status=0
    out=$(appstreamcli $run 2>&1) || status=$?
    echo "appstreamcli $version ${run%% *} (exit $status): $out"
    unexpected=$(grep -Ev "^ *[WI]: $id:[0-9~]+: ($allowed)\$|^ *$|^$id\.metainfo\.xml\$|^[^ ]+ Validation (was successful|failed)(: (warnings|infos): [0-9]+(, infos: [0-9]+)?)?\.?\$" <<<"$out" || true)
    [ -z "$unexpected" ] || fail "appstreamcli ${run%% *} says more: $unexpected"
    grep -qE "^[^ ]+ Validation (was successful|failed)" <<<"$out" || fail "appstreamcli ${run%% *} gave no verdict"
  done
  ;;

autopkgtest)
  DITTLEY=$root/usr/bin/dittley AUTOPKGTEST_TMP=$work bash "$source_dir/debian/tests/start-help-quit"
  ;;

reproducible)
  # Another folder (so another build path), group-writable files, another locale and time zone,
  # and a later time: the .deb must not change.
  other=$work/again/in-a-longer-folder
  rm -rf "$work/again"
  mkdir -p "$work/again"
  (umask 002 && LC_ALL=C LANG=C TZ=Pacific/Kiritimati package "$other")
  first=$(sha256sum <"$deb" | cut -d' ' -f1)
  second=$(sha256sum <"$other/$(basename "$deb")" | cut -d' ' -f1)
  echo "$(basename "$deb"): $first in $work/out, $second in $other"
  if [ "$first" != "$second" ]; then
    diffoscope --text "$work/diffoscope.txt" "$deb" "$other/$(basename "$deb")" || true
    head -100 "$work/diffoscope.txt"
    fail "the two builds differ (diffoscope: $work/diffoscope.txt)"
  fi
  ;;

icons)
  # Someone who redraws the SVG and forgets packaging/icons/make_png_icons.sh fails here.
  icons=$(cd "$(dirname "$0")/../../packaging/icons" && pwd)
  mkdir -p "$work/icons"
  for size in 16 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$icons/$id.svg" -o "$work/icons/$size.png"
    differing=$(/usr/bin/compare -metric AE -fuzz 3% "$icons/$size/$id.png" "$work/icons/$size.png" null: 2>&1 || true)
    echo "${size} px: $differing pixels differ from a fresh rendering"
    [ "$differing" = 0 ] || fail "packaging/icons/$size/$id.png is not the SVG rendered at $size px"
  done
  ;;

*)
  echo "unknown check $check" >&2
  exit 2
  ;;
esac
[ "$failures" -eq 0 ]
