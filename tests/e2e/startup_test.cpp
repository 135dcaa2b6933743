/*
 * Checks the start-up banner from a list of window events that is walked twice: first to find a
 * window of the banner's size mapped before the main window's first event, then to see that it was
 * unmapped after the main window was mapped.
 */
#include <cstdlib>

#include "harness/fixture.h"

namespace e2e {
namespace {

class E2eStartUp : public EndToEnd {};

bool centredOnScreen(const Rect& r, const XDisplay& x) {
    // Integer halves round down, so one pixel of slack is allowed: 1024 less 421 is 603, half is
    // 301, and x may be 300 to 302.
    return std::abs(r.x - (x.screenWidth() - r.width) / 2) <= 1 && std::abs(r.y - (x.screenHeight() - r.height) / 2) <= 1;
}

// The main window's own start-up checks, on a bare X server and under a window manager, are in
// window_manager_test.cpp.
TEST_F(E2eStartUp, TheBannerComesFirstCentredAndGoesWhenTheMainWindowIsShown) {
    app.start();
    const TopLevel main = app.mainWindow();
    // The events are fetched once, so the banner must be gone by then or its unmapping would be
    // missing.
    ASSERT_TRUE(waitUntil([&] { return x.viewable().size() == 1; }));
    const auto events = x.events();
    std::optional<WindowEvent> banner;
    bool bannerTakenAway = false;
    for (const WindowEvent& e : events) {
        if (e.window.id == main.id) break;
        if (e.kind == WindowEvent::Mapped && e.window.rect.width == 421 && e.window.rect.height == 214) banner = e;
    }
    ASSERT_TRUE(banner) << "no 421 x 214 window was shown before the main window";
    EXPECT_TRUE(centredOnScreen(banner->window.rect, x))
        << "banner at " << banner->window.rect.x << "," << banner->window.rect.y;
    bool mainShown = false;
    for (const WindowEvent& e : events) {
        if (e.window.id == main.id && e.kind == WindowEvent::Mapped) mainShown = true;
        if (e.window.id == banner->window.id && e.kind == WindowEvent::Unmapped) {
            EXPECT_TRUE(mainShown) << "the banner went before the main window was shown";
            bannerTakenAway = true;
        }
    }
    EXPECT_TRUE(bannerTakenAway);
}

}  // namespace
}  // namespace e2e
