#include <cstdlib>

#include "harness/fixture.h"

namespace e2e {
namespace {

class E2eAbout : public EndToEnd {};

TEST_F(E2eAbout, OpensFromTheHelpMenuCentredOnTheMainWindowAndClosesWithOk) {
    app.start();
    const TopLevel main = app.mainWindow();
    app.focusMessageBox();
    app.key("alt+h");
    ASSERT_TRUE(waitUntil([&] { return app.control("menu item", "About Dittley...").showing(); }))
        << app.frame().describe();
    app.key("a");
    std::optional<TopLevel> about;
    ASSERT_TRUE(waitUntil([&] { return (about = x.viewableNamed("About")).has_value(); }))
        << "the About window did not appear";
    EXPECT_LE(std::abs(about->rect.centreX() - main.rect.centreX()), 1);
    EXPECT_LE(std::abs(about->rect.centreY() - main.rect.centreY()), 1);
    const Accessible window = app.window("About");
    ASSERT_TRUE(window) << app.application().describe();
    EXPECT_TRUE(window.find("label", "Dittley") || window.find("panel", "Dittley")) << window.describe();
    app.screenshot("about-window", about->rect);

    app.click(window.find("push button", "OK").extents());
    EXPECT_TRUE(waitUntil([&] { return !x.viewableNamed("About"); })) << "OK did not close the About window";
    EXPECT_TRUE(app.running());
}

}  // namespace
}  // namespace e2e
