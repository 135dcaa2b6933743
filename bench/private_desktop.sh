# Sourced by the benchmarks that run the program itself: builds it (Release) if needed and starts
# a private X server, with the program's settings in a scratch folder. Needs ROOT and BUILD; sets
# WORK, DISPLAY and XDG_CONFIG_HOME, and stops the X server and the program (APP_PID, and an xev
# in XEV_PID) at exit.
if [ ! -x "$BUILD/dittley" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDITTLEY_TESTS=OFF -DDITTLEY_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" -j8 --target dittley >/dev/null

WORK=$(mktemp -d)
XVFB_PID=""
APP_PID=""
XEV_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$XEV_PID" ] && kill "$XEV_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 200); do [ -s "$WORK/display" ] && break; sleep 0.01; done
export DISPLAY=":$(cat "$WORK/display")"
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME"
