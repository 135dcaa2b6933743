// Presses an access key on the X display the way a keyboard does (XTEST) and prints the
// steady-clock second the press left for the server, so the sound benchmark can time a click's
// way to its tone. Timing the xdotool process instead would add its start-up.
//   dittley_click <modifier keysym> <keysym> [k/n <recorder.cycle>]   e.g. dittley_click Alt_L m 3/14 press3.f32.cycle
// With k/n it presses at the k-th of n points spread over the sound server's cycle (cycle_phase.h).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>

#include "cycle_phase.h"
#include "support/steady_now.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <modifier keysym> <keysym>\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return 1;
    const KeyCode modifier = XKeysymToKeycode(d, XStringToKeysym(argv[1]));
    const KeyCode key = XKeysymToKeycode(d, XStringToKeysym(argv[2]));
    if (modifier == 0 || key == 0) return 1;
    const double origin = bench::cycleOrigin(argc > 4 ? argv[4] : nullptr);
    XTestFakeKeyEvent(d, modifier, True, CurrentTime);
    XSync(d, False);
    bench::waitForCyclePoint(argc > 3 ? argv[3] : nullptr, origin);
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XFlush(d);
    const double pressed = steadyNow();
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    XTestFakeKeyEvent(d, modifier, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    std::printf("%.6f\n", pressed);
    return 0;
}
