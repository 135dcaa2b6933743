#!/usr/bin/env bash
# Checks of the Debian package: package_checks.sh <check> <build dir> <work dir> <version>
#   build       makes the package from the build's install rules and unpacks it into <work>/root
#   contents    the files it installs, their formats, and its control fields
#   lintian     Debian's package checker: no error, and no warning but the ones kept below
#   validators  the desktop entry and the AppStream metadata as desktops and software centres read them
#   icons       the committed PNG icons are the scalable icon rendered at their sizes
set -euo pipefail
check=$1 build=$2 work=$3 version=$4
root=$work/root
id=org.dittley.dittley
arch=$(dpkg --print-architecture)
deb=$work/out/dittley_${version}-1_${arch}.deb
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

case "$check" in
build)
  rm -rf "$work"
  mkdir -p "$work/out"
  "${CPACK:-cpack}" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
  [ -f "$deb" ] || { ls -l "$work/out"; fail "no package named $(basename "$deb")"; exit 1; }
  dpkg-deb -x "$deb" "$root"
  echo "made $deb and unpacked it into $root"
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
  tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g' | grep -v '^$' | while read -r p; do
    [[ $p == lib* || $p == qt6-qpa-plugins ]] || echo "$p"
  done >"$work/not-libraries"
  [ ! -s "$work/not-libraries" ] || fail "Depends names more than libraries: $(tr '\n' ' ' <"$work/not-libraries")"
  grep -qE 'pipewire-pulse|pulseaudio' <<<"$recommends" || fail "Recommends names no sound server"
  ;;

lintian)
  # Kept: initial-upload-closes-no-bugs. The package is not uploaded to Debian, so there is no
  # intent-to-package bug for its first changelog entry to close.
  # Kept, where lintian knows it (Debian 13's does): appstream-metadata-validation-failed.
  # Lintian runs appstreamcli validate-tree and takes any warning as failure; appstream 1.0's only
  # one is the home page that Dittley does not have (see validators below, which reads every
  # remark of the same validator).
  kept=initial-upload-closes-no-bugs
  if lintian-explain-tags appstream-metadata-validation-failed >/dev/null 2>&1; then
    kept+=,appstream-metadata-validation-failed
  fi
  status=0
  lintian --fail-on error,warning --suppress-tags "$kept" "$deb" >"$work/lintian.log" 2>&1 || status=$?
  grep -v 'running with root privileges' "$work/lintian.log" || true
  [ "$status" -eq 0 ] || fail "lintian reports errors or warnings"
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
