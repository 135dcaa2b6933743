#include "harness/fixture.h"

namespace e2e {
namespace {

// The program from the unpacked package, as its menu entry starts it: no arguments, nothing
// beside it but the installed tree. Its help must come from share/dittley.
class E2eInstalled : public EndToEnd {};

TEST_F(E2eInstalled, HelpContentsShowsTheInstalledHelpAndQuitEndsTheProgram) {
    app.start();
    const TopLevel main = app.mainWindow();
    app.focusMessageBox();
    app.key("alt+h");
    ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_MENU_ITEM, "Contents").showing(); })) << app.frame().describe();
    app.key("c");
    std::optional<TopLevel> shown;
    ASSERT_TRUE(waitUntil([&] { return (shown = x.viewableNamed("Dittley Help")).has_value(); }))
        << "the help window did not appear";

    std::string text;
    const bool read = waitUntil([&] {
        const Accessible window = app.window("Dittley Help");
        const Accessible page = window.find([](const Accessible& a) { return !a.text().empty(); });
        text = page.text();
        return !text.empty();
    });
    app.screenshot("installed-help", shown->rect);
    ASSERT_TRUE(read) << app.window("Dittley Help").describe();
    EXPECT_EQ(text.find("could not be opened"), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("Contents"), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("Starting Dittley"), std::string::npos) << text.substr(0, 300);
    EXPECT_LT(text.find("Contents"), text.find("Starting Dittley"));

    // The help window may lie over the message box: give the main window the keyboard directly.
    desktop.run({"xdotool", "windowfocus", "--sync", std::to_string(main.id)});
    app.key("alt+q");
    ASSERT_TRUE(app.waitForExit()) << "Quit did not end the program";
    EXPECT_EQ(app.exitStatus(), 0);
}

}  // namespace
}  // namespace e2e
