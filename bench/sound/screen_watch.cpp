// Watches the left edge of a window, where the program prints a line per character as it plays,
// and prints for each pixel row the steady-clock second it first changed, so the sound benchmark
// can set each printed letter beside its tone in the recording. It polls the X server about
// every millisecond: a row's time is the poll that first saw it changed, up to a poll late.
//   dittley_screen_watch <window id> <seconds> [columns]      (columns: the strip's width, 6)
// Output: "<row> <second>", one line per row that changed, top to bottom.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "support/steady_now.h"

namespace {

std::vector<unsigned long> rowsOf(Display* d, Window w, int columns, int height) {
    std::vector<unsigned long> pixels(static_cast<std::size_t>(columns * height), 0);
    XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(columns), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < columns; ++x) pixels[static_cast<std::size_t>(y * columns + x)] = XGetPixel(image, x, y);
    XDestroyImage(image);
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <window id> <seconds> [columns]\n", argv[0]);
        return 2;
    }
    const auto window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const double seconds = std::atof(argv[2]);
    const int columns = argc > 3 ? std::atoi(argv[3]) : 6;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr || columns <= 0) return 1;
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, window, &a) == 0 || a.height <= 0) return 1;
    const int height = a.height;
    const std::vector<unsigned long> first = rowsOf(d, window, columns, height);
    if (first.empty()) return 1;
    std::vector<double> changedAt(static_cast<std::size_t>(height), -1);
    const double until = steadyNow() + seconds;
    for (double now = steadyNow(); now < until; now = steadyNow()) {
        const std::vector<unsigned long> pixels = rowsOf(d, window, columns, height);
        if (pixels.empty()) return 1;
        for (int y = 0; y < height; ++y) {
            auto& at = changedAt[static_cast<std::size_t>(y)];
            if (at >= 0) continue;
            for (int x = 0; x < columns; ++x) {
                const auto k = static_cast<std::size_t>(y * columns + x);
                if (pixels[k] != first[k]) {
                    at = now;
                    break;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(800));
    }
    for (int y = 0; y < height; ++y)
        if (changedAt[static_cast<std::size_t>(y)] >= 0) std::printf("%d %.6f\n", y, changedAt[static_cast<std::size_t>(y)]);
    XCloseDisplay(d);
    return 0;
}
