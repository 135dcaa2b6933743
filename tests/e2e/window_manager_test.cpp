// The window scenarios on a bare X server and under a real window manager: what each window
// asks of the manager (its Motif hints and window type), and that the windows are centred by
// their outer frames once the manager has framed them.
#include <cstdlib>
#include <fstream>
#include <thread>

#include "harness/fixture.h"
#include "widgets/twips.h"

namespace e2e {
namespace {

// The bits of _MOTIF_WM_HINTS: flags, functions, decorations.
constexpr unsigned long kHasFunctions = 1, kHasDecorations = 2;
constexpr unsigned long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
constexpr unsigned long kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32, kDecorMaximize = 64;

struct Motif {
    unsigned long flags = 0, functions = 0, decorations = 0;
    bool decorates(unsigned long bits) const { return (flags & kHasDecorations) && (decorations & bits) == bits; }
    bool allows(unsigned long bits) const { return !(flags & kHasFunctions) || (functions & bits) == bits; }
};

std::string describe(const Motif& m) {
    return "flags " + std::to_string(m.flags) + " functions " + std::to_string(m.functions) + " decorations " +
           std::to_string(m.decorations);
}

class E2eWindows : public EndToEnd, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) desktop.startWindowManager();
    }

    Motif motif(const TopLevel& t) {
        const auto v = x.property(t.id, "_MOTIF_WM_HINTS");
        if (v.size() < 3) return {};
        return {v[0], v[1], v[2]};
    }

    std::string session() const { return GetParam() ? "-openbox" : ""; }

    bool isDialog(const TopLevel& t) {
        for (const std::string& type : x.atomNames(t.id, "_NET_WM_WINDOW_TYPE"))
            if (type == "_NET_WM_WINDOW_TYPE_DIALOG") return true;
        return false;
    }

    // Under the window manager, waits until the window is framed; gives the frame.
    TopLevel framed(const std::string& name) {
        std::optional<TopLevel> t;
        const bool ok = waitUntil([&] {
            t = x.viewableNamed(name);
            if (!t) return false;
            if (!desktop.hasWindowManager()) return true;
            const auto extents = x.property(t->id, "_NET_FRAME_EXTENTS");
            return extents.size() == 4 && t->rect.width > t->client.width;
        });
        EXPECT_TRUE(ok) << name << " was not shown" << (desktop.hasWindowManager() ? " and framed" : "");
        return t.value_or(TopLevel{});
    }

    // Opens About from the Help menu as a user does; gives its frame.
    TopLevel openAbout() {
        app.focusMessageBox();
        app.key("alt+h");
        EXPECT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_MENU_ITEM, "About Dittley...").showing(); }))
            << "the Help menu did not open";
        app.key("a");
        return framed("About");
    }

    // Centred on the screen by its outer frame (the window system places it on whole pixels).
    void expectCentredOnScreen(const TopLevel& t) {
        // Give a late re-centring the moment it needs.
        std::this_thread::sleep_for(300ms);
        const TopLevel now = x.viewableNamed(t.name).value_or(t);
        EXPECT_LE(std::abs(2 * now.rect.x + now.rect.width - x.screenWidth()), 2)
            << now.name << " frame at x " << now.rect.x << " width " << now.rect.width;
        EXPECT_LE(std::abs(2 * now.rect.y + now.rect.height - x.screenHeight()), 2)
            << now.name << " frame at y " << now.rect.y << " height " << now.rect.height;
    }
};

TEST_P(E2eWindows, OnlyTheMainWindowRemainsSizableWithEveryButtonTitledDittleyAndCentredByItsFrame) {
    app.start();
    const TopLevel started = app.mainWindow();
    const TopLevel main = framed("Dittley");
    // Whatever else start-up shows must be gone once it is over.
    ASSERT_TRUE(waitUntil([&] { return x.viewable().size() == 1; })) << x.viewable().size() << " windows on screen";
    const TopLevel only = x.viewable().front();
    EXPECT_EQ(only.id, started.id);
    EXPECT_EQ(only.name, "Dittley");
    EXPECT_EQ(only.client.width, 640);
    EXPECT_GE(only.client.height, 431 + 10) << "the client area and a menu bar";
    const Motif m = motif(main);
    EXPECT_TRUE(m.decorates(kDecorTitle | kDecorMinimize | kDecorMaximize)) << describe(m);
    EXPECT_TRUE(m.allows(kFuncClose | kFuncResize | kFuncMinimize | kFuncMaximize)) << describe(m);
    expectCentredOnScreen(main);
    app.screenshot("main-window-at-start" + session(), x.viewableNamed("Dittley").value_or(main).rect);
}

TEST_P(E2eWindows, AboutOpensFromTheHelpMenuWithATitleAndNoButtonsCentredOnTheMainFrameAndClosesOnlyWithOk) {
    app.start();
    app.mainWindow();
    const TopLevel main = framed("Dittley");
    const TopLevel about = openAbout();
    ASSERT_NE(about.id, 0u);
    const Motif m = motif(about);
    EXPECT_TRUE(m.decorates(kDecorTitle)) << describe(m);
    EXPECT_FALSE(m.decorations & (kDecorMenu | kDecorMinimize | kDecorMaximize)) << describe(m);
    EXPECT_TRUE(m.flags & kHasFunctions) << describe(m);
    EXPECT_FALSE(m.functions & (kFuncClose | kFuncMinimize | kFuncMaximize | kFuncResize)) << describe(m);
    EXPECT_TRUE(isDialog(about));
    if (desktop.hasWindowManager()) {
        // Under the window manager the About window has a title bar of its own.
        const auto extents = x.property(about.id, "_NET_FRAME_EXTENTS");
        ASSERT_EQ(extents.size(), 4u);
        EXPECT_GT(extents[2], 0u);
    }
    std::this_thread::sleep_for(300ms);
    const TopLevel mainNow = x.viewableNamed("Dittley").value_or(main);
    const TopLevel aboutNow = x.viewableNamed("About").value_or(about);
    EXPECT_LE(std::abs(aboutNow.rect.centreX() - mainNow.rect.centreX()), 1);
    EXPECT_LE(std::abs(aboutNow.rect.centreY() - mainNow.rect.centreY()), 1);
    const Accessible window = app.window("About");
    ASSERT_TRUE(window) << app.application().describe();
    EXPECT_TRUE(window.find(ATSPI_ROLE_LABEL, "Dittley") || window.find(ATSPI_ROLE_PANEL, "Dittley")) << window.describe();
    app.screenshot("about-window" + session(), aboutNow.rect);

    x.requestClose(about.id);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(x.viewableNamed("About")) << "a close request closed About";
    app.click(window.find(ATSPI_ROLE_PUSH_BUTTON, "OK").extents());
    EXPECT_TRUE(waitUntil([&] { return !x.viewableNamed("About"); })) << "OK did not close the About window";
    EXPECT_TRUE(app.running());
}

TEST_P(E2eWindows, AboutMinimisedByTheWindowManagerAnywayComesBackAtOnce) {
    if (!GetParam()) GTEST_SKIP() << "only a window manager minimises";
    app.start();
    app.mainWindow();
    framed("Dittley");
    const TopLevel about = openAbout();
    ASSERT_NE(about.id, 0u);
    // What a desktop's shortcut or task bar does, whatever the window's hints ask. The main
    // window takes no input while About is open, and the window manager then passes it no
    // click either: hidden, About would leave the program deaf.
    // (openbox does minimise it: without the program's answer it stays hidden.)
    desktop.run({"xdotool", "windowminimize", std::to_string(about.id)});
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(waitUntil([&] { return x.viewableNamed("About").has_value(); })) << "About stayed hidden";
    const Accessible window = app.window("About");
    ASSERT_TRUE(window);
    app.click(window.find(ATSPI_ROLE_PUSH_BUTTON, "OK").extents());
    EXPECT_TRUE(waitUntil([&] { return !x.viewableNamed("About"); })) << "OK did not close the About window";
    EXPECT_TRUE(app.running());
}

TEST_P(E2eWindows, TheChooserHasAFixedBorderWithoutMaximiseAndIsCentredByItsFrame) {
    app.start();
    app.mainWindow();
    framed("Dittley");
    app.focusMessageBox();
    app.key("alt+l");
    const TopLevel chooser = framed("select a text file");
    ASSERT_NE(chooser.id, 0u);
    const Motif m = motif(chooser);
    EXPECT_TRUE(m.decorates(kDecorTitle)) << describe(m);
    EXPECT_FALSE(m.decorations & kDecorMaximize) << describe(m);
    EXPECT_FALSE((m.flags & kHasFunctions) && (m.functions & kFuncMaximize)) << describe(m);
    EXPECT_TRUE(isDialog(chooser));
    expectCentredOnScreen(chooser);
    app.key("Escape");
    EXPECT_TRUE(waitUntil([&] { return !x.viewableNamed("select a text file"); }));
}

TEST_P(E2eWindows, TheLetterEntryWindowHasNoTitleBar) {
    using widgets::twips;
    app.start();
    const TopLevel main = app.mainWindow();
    app.focusMessageBox();
    app.key("alt+r");
    std::optional<TopLevel> entry;
    ASSERT_TRUE(waitUntil([&] {
        for (const TopLevel& t : x.viewable())
            if (t.id != main.id && t.client.width == twips(4140) && t.client.height == twips(765)) entry = t;
        return entry.has_value();
    })) << "the letter entry window did not appear";
    const Motif m = motif(*entry);
    EXPECT_TRUE(m.flags & kHasDecorations) << describe(m);
    EXPECT_FALSE(m.decorations & kDecorTitle) << describe(m);
    if (desktop.hasWindowManager()) {
        std::this_thread::sleep_for(300ms);
        const auto extents = x.property(entry->id, "_NET_FRAME_EXTENTS");
        if (extents.size() == 4) {
            EXPECT_EQ(extents[2], 0u) << "a title bar " << extents[2] << " pixels high";
        }
    }
    // A close request does nothing here either.
    x.requestClose(entry->id);
    std::this_thread::sleep_for(500ms);
    bool still = false;
    for (const TopLevel& t : x.viewable()) still = still || t.id == entry->id;
    EXPECT_TRUE(still) << "a close request closed the letter entry window";
    app.type("A");
    app.key("Return");
    EXPECT_TRUE(waitUntil([&] {
        for (const TopLevel& t : x.viewable())
            if (t.id == entry->id) return false;
        return true;
    }));
}

// The help window opens over the main window, and wholly on the screen also where the main window
// sits low on it.
TEST_P(E2eWindows, HelpOpensOverTheMainWindowWhollyOnTheScreen) {
    app.start();
    app.mainWindow();
    const TopLevel main = framed("Dittley");
    const auto openHelp = [&] {
        app.focusMessageBox();
        app.key("alt+h");
        EXPECT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_MENU_ITEM, "Contents").showing(); }))
            << "the Help menu did not open";
        app.key("c");
        const TopLevel help = framed("Dittley Help");
        std::this_thread::sleep_for(300ms);  // a late move by the manager has been made by now
        return x.viewableNamed("Dittley Help").value_or(help);
    };
    const auto expectOnScreen = [&](const TopLevel& help, const char* where) {
        EXPECT_GE(help.rect.x, 0) << where;
        EXPECT_GE(help.rect.y, 0) << where;
        EXPECT_LE(help.rect.right(), x.screenWidth()) << where << ": frame at x " << help.rect.x << " width " << help.rect.width;
        EXPECT_LE(help.rect.bottom(), x.screenHeight()) << where << ": frame at y " << help.rect.y << " height " << help.rect.height;
    };

    const TopLevel help = openHelp();
    ASSERT_NE(help.id, 0u);
    expectOnScreen(help, "main window centred");
    const TopLevel mainNow = x.viewableNamed("Dittley").value_or(main);
    EXPECT_LE(std::abs(help.rect.centreX() - mainNow.rect.centreX()), 1);
    EXPECT_LE(std::abs(help.rect.centreY() - mainNow.rect.centreY()), 1);
    app.screenshot("help-window" + session(), help.rect);
    x.requestClose(help.id);
    ASSERT_TRUE(waitUntil([&] { return !x.viewableNamed("Dittley Help"); })) << "the help window stayed open";

    // The main window moved to the bottom of the screen: help centred on it would cross the edge.
    desktop.run({"xdotool", "windowmove", std::to_string(mainNow.id), "0",
                 std::to_string(x.screenHeight() - mainNow.rect.height / 2)});
    ASSERT_TRUE(waitUntil([&] {
        const auto moved = x.viewableNamed("Dittley");
        return moved && moved->rect.bottom() > x.screenHeight();
    })) << "the main window was not moved";
    const TopLevel low = openHelp();
    ASSERT_NE(low.id, 0u);
    expectOnScreen(low, "main window half off the bottom");
}

// The note that a file was loaded only in part opens beside the main window without taking the
// keyboard from it.
TEST_P(E2eWindows, TheNoteOfACutLoadLeavesTheKeyboardInTheMainWindow) {
    const std::filesystem::path big = desktop.dir() / "home" / "big.txt";
    {
        std::ofstream f(big, std::ios::binary);
        for (int k = 0; k < 20000; ++k) f << "ABCDEFGHIJ\n";
    }
    app.start();
    app.mainWindow();
    framed("Dittley");
    app.focusMessageBox();
    app.key("alt+l");
    framed("select a text file");
    const Accessible dialog = app.window("select a text file");
    ASSERT_TRUE(dialog) << app.application().describe();
    const Accessible nameBox = dialog.find([](const Accessible& a) { return a.role() == ATSPI_ROLE_TEXT && a.showing(); });
    ASSERT_TRUE(nameBox) << dialog.describe();
    app.click(nameBox.extents());
    app.key("ctrl+a");
    app.type(big.string());
    ASSERT_TRUE(waitUntil([&] { return nameBox.text() == big.string(); })) << nameBox.text();
    app.key("Return");
    ASSERT_TRUE(waitUntil([&] { return !x.viewableNamed("select a text file"); })) << "the chooser stayed open";

    Accessible note;
    ASSERT_TRUE(waitUntil([&] {
        for (const Accessible& w : app.application().children())
            if (w.showing() && w.find([](const Accessible& a) { return a.name().find("Only the first") == 0; })) note = w;
        return static_cast<bool>(note);
    })) << "no note of the cut load";
    EXPECT_NE(note.describe().find("Only the first 25,135 characters of \"big.txt\" were loaded."), std::string::npos)
        << note.describe();
    std::this_thread::sleep_for(300ms);  // a window manager that would focus the note has done so
    app.screenshot("file-cut-note" + session(), Rect{0, 0, x.screenWidth(), x.screenHeight()});
    // Alt+H in the main window hides the shown file.
    app.key("alt+h");
    EXPECT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_PUSH_BUTTON, "View File"); }, 10s))
        << "the keys went elsewhere than the main window";
}

TEST_P(E2eWindows, ACloseRequestToTheMainWindowEndsTheProgram) {
    app.start();
    app.mainWindow();
    const TopLevel main = framed("Dittley");
    x.requestClose(main.id);
    EXPECT_TRUE(app.waitForExit()) << "the program went on running";
}

INSTANTIATE_TEST_SUITE_P(Sessions, E2eWindows, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Openbox" : "BareX"; });

}  // namespace
}  // namespace e2e
