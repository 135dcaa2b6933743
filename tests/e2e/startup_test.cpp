#include <cstdlib>

#include "harness/fixture.h"

namespace e2e {
namespace {

class E2eStartUp : public EndToEnd {};

bool centredOnScreen(const Rect& r, const XDisplay& x) {
    return std::abs(r.x - (x.screenWidth() - r.width) / 2) <= 1 && std::abs(r.y - (x.screenHeight() - r.height) / 2) <= 1;
}

TEST_F(E2eStartUp, OnlyTheMainWindowRemainsCentredAndTitledDittley) {
    app.start();
    const TopLevel main = app.mainWindow();
    // Whatever else start-up shows must be gone once it is over.
    ASSERT_TRUE(waitUntil([&] { return x.viewable().size() == 1; })) << x.viewable().size() << " windows on screen";
    const TopLevel only = x.viewable().front();
    EXPECT_EQ(only.id, main.id);
    EXPECT_EQ(only.name, "Dittley");
    EXPECT_EQ(only.rect.width, 640);
    EXPECT_GE(only.rect.height, 431 + 10) << "the client area and a menu bar";
    EXPECT_TRUE(centredOnScreen(only.rect, x))
        << "at " << only.rect.x << "," << only.rect.y << " size " << only.rect.width << "x" << only.rect.height;
    app.screenshot("main-window-at-start", only.rect);
}

TEST_F(E2eStartUp, TheBannerComesFirstCentredAndGoesWhenTheMainWindowIsShown) {
    app.start();
    const TopLevel main = app.mainWindow();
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
