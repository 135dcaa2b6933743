#!/usr/bin/env bash
# The Windows program as a Windows user meets it, under Wine: the installer, run with /S in a
# clean Wine prefix, installs Dittley.exe with its libraries, help and Start-menu entry; the
# installed program starts on a private Xvfb with Wine's PulseAudio driver on a private null sink,
# plays a typed message at 20 wpm and 1000 Hz that the suite's listener decodes from the sink's
# monitor, runs a Receive drill with the letter heard typed back, and Quit leaves Dittley.ini with
# its four sections; the uninstaller removes what was
# installed. Leaves no X server, sound server or Wine server running.
#   installed_e2e.sh <dittley-…-setup.exe> <dittley_morse_decode>
# DITTLEY_WINDOWS_E2E_KEEP=1 keeps the work folder (prefix, recording, screenshots);
# DITTLEY_WINDOWS_E2E_SHOTS=<folder> receives the screenshots.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

if [ "${1:-}" = --play ]; then
  # Inside with_pulse.sh: the private server is PULSE_SERVER, its null sink "ci".
  work=$2 decode=$3
  fail() { echo "FAIL: $*" >&2; exit 1; }
  sox -q -t pulseaudio ci.monitor -t raw -r 48000 -c 1 -b 16 -e signed-integer "$work/monitor.raw" \
    2>"$work/sox.log" &
  sox=$!
  mkdir -p "$work/home"
  (cd "$work/home" && exec "$wine" 'C:\Program Files\Dittley\Dittley.exe') >"$work/dittley.log" 2>&1 &
  program=$!
  # The banner comes first, then the main window, titled "Dittley", with the message box focused.
  window=""
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name '^Dittley$' 2>/dev/null | head -1) || true
    [ -n "$window" ] && [ "$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')" -gt 400 ] && break
    window=""
    sleep 0.2
  done
  [ -n "$window" ] || { kill "$sox" "$program" 2>/dev/null; fail "the main window did not show"; }
  sleep 1.5
  xdotool windowfocus "$window"; sleep 0.3
  xdotool type --delay 60 "Hi 73"; sleep 0.3
  xdotool key alt+2; sleep 0.3   # 20 wpm
  xdotool key alt+1; sleep 0.3   # 1000 Hz
  /usr/bin/import -window root "$work/main-window.png" 2>/dev/null || true
  xdotool key alt+m              # Play Message
  sleep 7                        # "Hi 73" at 20 wpm takes under 3 s
  /usr/bin/import -window root "$work/played.png" 2>/dev/null || true

  # A Receive drill: a letter sounds, the letter entry window (4140 x 765 twips, no frame) opens,
  # the letter heard is typed back and the window closes.
  xdotool key alt+r
  entry=""
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
      [ "$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')" = 276x51 ] && entry=$w
    done
    [ -n "$entry" ] && break
    sleep 0.1
  done
  [ -n "$entry" ] || { kill "$sox" "$program" 2>/dev/null; fail "the letter entry window did not open"; }
  sleep 1
  cp "$work/monitor.raw" "$work/drill.raw"
  letter=$("$decode" "$work/drill.raw" 48000 39 | sed -n 's/^text=HI 73 \([A-Z]\)$/\1/p')
  [ -n "$letter" ] || { "$decode" "$work/drill.raw" 48000 39 >&2; kill "$sox" "$program"; fail "no letter heard after the message"; }
  echo "   the drill sounded $letter" >&2
  xdotool windowfocus "$entry"; sleep 0.3
  xdotool type "$letter"; sleep 0.3
  /usr/bin/import -window root "$work/letter-entry.png" 2>/dev/null || true
  xdotool key Return
  for _ in $(seq 50); do xdotool getwindowgeometry "$entry" >/dev/null 2>&1 && xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx "$entry" || break; sleep 0.1; done
  xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx "$entry" && { kill "$sox" "$program"; fail "the letter entry window stayed"; }
  sleep 1
  /usr/bin/import -window root "$work/judged.png" 2>/dev/null || true
  xdotool key alt+q              # Quit
  for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$program" 2>/dev/null; then kill "$program"; kill "$sox"; fail "Quit did not end the program"; fi
  kill -INT "$sox"; wait "$sox" 2>/dev/null || true

  # 20 wpm: a unit of 13 counts of 3 ms.
  "$decode" "$work/monitor.raw" 48000 39 >"$work/heard.txt"
  cat "$work/heard.txt" >&2
  heard() { sed -n "s/^$1=//p" "$work/heard.txt"; }
  [ "$(heard text)" = "HI 73 $letter" ] || fail "heard '$(heard text)', not 'HI 73 $letter'"
  awk -v v="$(heard hz)" 'BEGIN { exit !(v > 990 && v < 1010) }' || fail "the tone was $(heard hz) Hz, not 1000"
  awk -v v="$(heard dot_ms)" 'BEGIN { exit !(v > 35 && v < 43) }' || fail "a dot was $(heard dot_ms) ms, not 39 (20 wpm)"
  awk -v v="$(heard dash_ms)" 'BEGIN { exit !(v > 111 && v < 123) }' || fail "a dash was $(heard dash_ms) ms, not 117"
  exit 0
fi

setup=${1:?usage: $0 <setup.exe> <dittley_morse_decode>}
decode=${2:?usage: $0 <setup.exe> <dittley_morse_decode>}
setup=$(cd "$(dirname "$setup")" && pwd)/$(basename "$setup")
work=$(mktemp -d /tmp/dittley-wine-e2e.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb=""
finish() {
  local status=$?
  "$wineserver" -k 2>/dev/null || true
  if [ -n "${DITTLEY_WINDOWS_E2E_SHOTS:-}" ]; then
    mkdir -p "$DITTLEY_WINDOWS_E2E_SHOTS" && cp "$work"/*.png "$DITTLEY_WINDOWS_E2E_SHOTS/" 2>/dev/null || true
  fi
  [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; }
  if [ -n "${DITTLEY_WINDOWS_E2E_KEEP:-}" ]; then echo "kept in $work" >&2; else rm -rf "$work"; fi
  exit "$status"
}
trap finish EXIT
trap 'exit 143' TERM INT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Wine's own services of a prefix (its desktop window among them) may stay for minutes after the
# programs ended: a wait for them is bounded, and the checks wait for what they check instead.
settle() { timeout 30 "$wineserver" -w 2>/dev/null || true; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

step=$(date +%s)
"$wine" wineboot -i >"$work/wineboot.log" 2>&1
settle
echo "   clean Wine prefix: $(($(date +%s) - step)) s" >&2

step=$(date +%s)
timeout 120 "$wine" "$setup" /S || fail "the installer did not finish"  # returns when the installer ends
installed="$WINEPREFIX/drive_c/Program Files/Dittley"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Dittley.lnk"
for f in Dittley.exe Dittleyhelp.html Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll Uninstall.exe; do
  [ -f "$installed/$f" ] || fail "the installer left out $f"
done
[ -f "$menu" ] || fail "no Start-menu entry"
echo "   silent install: $(($(date +%s) - step)) s ($(find "$installed" -type f | wc -l) files)" >&2

step=$(date +%s)
bash "$here/../support/with_pulse.sh" bash "$0" --play "$work" "$decode"
ini=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Dittley/Dittley.ini' | head -1)
[ -n "$ini" ] || fail "Quit wrote no Dittley.ini under the user's application data"
for section in Speed Frequency Code Letters; do
  grep -q "^\[$section\]" "$ini" || fail "Dittley.ini has no [$section]: $(cat "$ini")"
done
grep -A1 '^\[Frequency\]' "$ini" | grep -q '^1=1000' || fail "the tone chosen was not stored: $(cat "$ini")"
echo "   start, play, Quit: $(($(date +%s) - step)) s; ${ini#"$WINEPREFIX"/}:" >&2
tr -d '\r' <"$ini" | sed 's/^/     /' >&2

step=$(date +%s)
timeout 120 "$wine" 'C:\Program Files\Dittley\Uninstall.exe' /S || fail "the uninstaller did not start"
for _ in $(seq 150); do [ -e "$installed" ] || break; sleep 0.2; done  # it finishes from a copy of itself
[ -e "$installed" ] && fail "the uninstaller left $(find "$installed" | head -5 | tr '\n' ' ')"
[ -e "$menu" ] && fail "the uninstaller left the Start-menu entry"
echo "   silent uninstall: $(($(date +%s) - step)) s" >&2
echo "installed program under Wine: passed" >&2
