// The window scenarios natively on the Wayland compositors of Debian's desktops, each nested in
// the suite's X server: weston and mutter draw no title bars, so the toolkit draws them; KWin
// draws its own. No window of fixed size offers minimise or maximise where the toolkit draws the
// frames, a click where its buttons would be leaves it as it is; About and the chooser land on
// the main window where the compositor places dialogs on their parent (mutter, KWin); the letter
// entry box lies whole in the Self Test panel with no title bar; a modal window the compositor
// minimises comes back, and the main window is not minimised under one. A Wayland client learns
// nothing of where its windows are, so the windows are found on a picture of the screen by
// their colours.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "harness/fixture.h"
#include "harness/wayland.h"
#include "widgets/twips.h"

namespace e2e {
namespace {

using widgets::twips;
using Rgb = Picture::Rgb;

const Rgb kSelfTestRed{192, 0, 0};
const Rgb kMainCyan{0, 255, 255};
const Rgb kAboutGrey{192, 192, 192};
const Rgb kWhite{255, 255, 255};

// Where the toolkit's title bar puts its minimise and maximise buttons, from the right end of
// the client area and above its top: right above it, or above a title bar of the program's own.
constexpr int kMinimiseFromRight = 60, kMaximiseFromRight = 40;
constexpr int kButtonsAboveTop[] = {13, 43};

// The minimise button a compositor draws on the title bar above `client`, a window that offers
// no maximise: the second of the buttons' glyphs from the right, the close button's being the
// last. Glyphs are the runs of columns that carry ink (far from the bar's own colour) right of
// the window's middle, in the rows above the client area, but for the frame's outline.
std::optional<std::pair<int, int>> minimiseButtonAbove(const Picture& p, const Rect& client) {
    const int top = std::max(0, client.y - 40), left = client.centreX(), right = std::min(p.width, client.right());
    if (top >= client.y || left >= right) return std::nullopt;
    const Rgb bar = p.at(right - 4, client.y - 6);
    const auto ink = [&](int x, int y) {
        const Rgb c = p.at(x, y);
        return std::abs(c.r - bar.r) + std::abs(c.g - bar.g) + std::abs(c.b - bar.b) > 200;
    };
    std::vector<int> rows;  // the rows that are no outline
    for (int y = top; y < client.y; ++y) {
        int inked = 0;
        for (int x = left; x < right; ++x) inked += ink(x, y) ? 1 : 0;
        if (inked < (right - left) / 2) rows.push_back(y);
    }
    struct Run {
        int left, right, top, bottom;
    };
    std::vector<Run> runs;
    for (int x = left; x < right; ++x) {
        int inked = 0, first = -1, last = -1;
        for (int y : rows)
            if (ink(x, y)) {
                ++inked;
                if (first < 0) first = y;
                last = y;
            }
        if (inked == 0 || inked > static_cast<int>(rows.size()) * 4 / 5) continue;  // empty, or an outline
        if (!runs.empty() && x - runs.back().right <= 3) {
            Run& r = runs.back();
            r.right = x, r.top = std::min(r.top, first), r.bottom = std::max(r.bottom, last);
        } else {
            runs.push_back({x, x, first, last});
        }
    }
    if (runs.size() < 2) return std::nullopt;
    const Run& minimise = runs[runs.size() - 2];
    return std::make_pair((minimise.left + minimise.right) / 2, (minimise.top + minimise.bottom) / 2);
}

class E2eWaylandWindows : public EndToEnd, public ::testing::WithParamInterface<CompositorKind> {
protected:
    void SetUp() override {
        desk.emplace(desktop, GetParam());
        app.start(desk->clientEnvironment());
        ASSERT_TRUE(waitUntil([&] { return app.frame() && selfTestPanel() && mainClient(); }))
            << "the main window did not appear on " << nameOf(GetParam()) << "\n" << app.log();
        main = *mainClient();
        // A click on the window's empty left strip gives it the keyboard, as a user's would.
        desk->click(main.x + 20, main.y + main.height / 2);
        desk->pointAtOutput();
        // Keys sent before the compositor has given the window the keyboard are lost.
        ASSERT_TRUE(waitUntil([&] { return app.frame().active(); })) << "the main window did not take the keyboard" << on();
        // Settled: the window is drawn with its focus where it belongs.
        std::this_thread::sleep_for(500ms);
    }

    void TearDown() override {
        EndToEnd::TearDown();
        app.stop();
        desk.reset();
    }

    std::string on() const { return " on " + nameOf(GetParam()); }
    std::string shot(const std::string& name) const { return name + "-" + nameOf(GetParam()); }

    // The main window's client area: its cyan, around the panels.
    std::optional<Rect> mainClient() const {
        auto area = desk->picture().largestAreaOf(kMainCyan);
        if (!area || std::abs(area->width - twips(9600)) > 2 || std::abs(area->height - twips(6465)) > 2)
            return std::nullopt;
        return area;
    }

    // Where the compositor knows a dialog's parent, it places the dialog on it: centred across
    // it, and below its top edge (mutter: right under the main window's title; KWin: centred).
    void expectOnTheMainWindow(const Rect& dialog, const std::string& name) {
        // weston's desktop shell places every window at random on the output, its parent
        // notwithstanding, and offers no protocol that would say where.
        if (GetParam() == CompositorKind::Weston) return;
        EXPECT_LE(std::abs(dialog.centreX() - main.centreX()), 3) << name << " at x " << dialog.x << on();
        EXPECT_GE(dialog.y, main.y - 40) << name << " at y " << dialog.y << ", over the main window's title" << on();
        EXPECT_LE(dialog.bottom(), main.bottom() + 40) << name << " at y " << dialog.y << on();
    }

    // The Self Test panel's red, inside its one-pixel bevel.
    std::optional<Rect> selfTestPanel() const { return desk->picture().boundsOf(kSelfTestRed); }

    // A window found by the colour of its background where the screen had none of it before it
    // opened; stable once shown.
    std::optional<Rect> shownArea(Rgb background, int width, int height, const Picture& before) const {
        std::optional<Rect> area;
        const bool found = waitUntil([&] {
            area = desk->picture().largestAreaOf(background, &before);
            return area && std::abs(area->width - width) <= 2 && std::abs(area->height - height) <= 4;
        });
        if (!found) return std::nullopt;
        return area;
    }

    // Clicks where the toolkit's minimise and maximise buttons would be over `client`, and
    // checks that the window is still there as it was and the program still runs.
    void clickWhereTheButtonsWouldBe(const Rect& client, const std::string& name,
                                     const std::function<std::optional<Rect>()>& find) {
        for (int above : kButtonsAboveTop)
        for (int fromRight : {kMinimiseFromRight, kMaximiseFromRight}) {
            desk->click(client.right() - fromRight, client.y - above);
            std::this_thread::sleep_for(700ms);
            ASSERT_TRUE(app.running()) << name << " ended the program; its log:\n" << app.log();
            const auto now = find();
            ASSERT_TRUE(now.has_value()) << name << " is gone";
            EXPECT_EQ(now->x, client.x) << name;
            EXPECT_EQ(now->y, client.y) << name;
            EXPECT_EQ(now->width, client.width) << name;
            EXPECT_EQ(now->height, client.height) << name;
            EXPECT_TRUE(app.window(name).showing()) << name << " was hidden";
        }
    }

    std::optional<Compositor> desk;  // the compositor
    Rect main;
};

TEST_P(E2eWaylandWindows, AboutLandsOnTheMainWindowOffersNeitherMinimiseNorMaximiseAndClosesWithOk) {
    const Picture before = desk->picture();
    app.key("alt+h");
    ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_MENU_ITEM, "About Dittley...").showing(); }));
    app.key("a");
    // The grey of the client area: 5820 x 5670 twips.
    const auto about = shownArea(kAboutGrey, twips(5820), twips(5670), before);
    if (!about) app.screenshot(shot("about-not-found"), desk->output());
    ASSERT_TRUE(about.has_value()) << "About did not appear" << on();
    app.screenshot(shot("about-window"), {about->x - 4, about->y - 32, about->width + 8, about->height + 36});
    expectOnTheMainWindow(*about, "About");
    if (desk->toolkitDrawsFrames())
        clickWhereTheButtonsWouldBe(*about, "About", [&] { return desk->picture().largestAreaOf(kAboutGrey, &before); });
    app.key("Return");
    EXPECT_TRUE(waitUntil([&] { return !app.window("About"); })) << "OK did not close About";
    EXPECT_TRUE(app.running());
}

TEST_P(E2eWaylandWindows, TheChooserLandsOnTheMainWindowOffersNoMaximiseAndClosesWithEscape) {
    const Picture before = desk->picture();
    app.key("alt+l");
    ASSERT_TRUE(waitUntil([&] { return app.window("select a text file"); })) << "the chooser did not appear";
    // Its window background, 6975 x 3390 twips outside, less the frame it asks for.
    std::optional<Rect> chooser;
    ASSERT_TRUE(waitUntil([&] {
        chooser = desk->picture().boundsOfNew(kWhite, before);
        return chooser && chooser->width >= twips(6975) - 8 && chooser->width <= twips(6975) + 2;
    })) << "the chooser is not on the screen" << on() << app.screenshot(shot("chooser-not-found"), desk->output());
    app.screenshot(shot("chooser"), {chooser->x - 4, chooser->y - 32, chooser->width + 8, chooser->height + 36});
    expectOnTheMainWindow(*chooser, "the chooser");
    if (desk->toolkitDrawsFrames()) clickWhereTheButtonsWouldBe(*chooser, "select a text file",
                                    [&] {
                                        // Where it was: a click above it lights up what the
                                        // pointer rests on there, and a move leaves part of it.
                                        return desk->picture().boundsOfNew(kWhite, before, *chooser);
                                    });
    app.key("Escape");
    EXPECT_TRUE(waitUntil([&] { return !app.window("select a text file"); })) << "Cancel did not close the chooser";
    EXPECT_TRUE(app.running());
}

TEST_P(E2eWaylandWindows, TheLetterEntryBoxSitsWholeInItsPanelWithNoTitleBarAndAnswersWithEnter) {
    const Rect red = selfTestPanel().value();
    const Rect panel{red.x - 1, red.y - 1, red.width + 2, red.height + 2};
    app.key("alt+r");
    // 100 twips right of the panel's left edge, and as far down as the box lies whole in it.
    const int left = panel.x + twips(100), top = panel.bottom() - twips(765);
    const Rect below{panel.x, panel.y + twips(1000), panel.width, panel.height};
    std::optional<Rect> label;
    ASSERT_TRUE(waitUntil([&] {
        label = desk->picture().boundsOf(kAboutGrey, below);
        return label.has_value();
    })) << "the letter entry box did not appear in the Self Test panel";
    const Picture p = desk->picture();
    app.screenshot(shot("letter-entry"), {panel.x, panel.y, panel.width, panel.height + 8});
    EXPECT_LE(std::abs(label->x - (left + twips(75))), 1) << "label at x " << label->x << ", panel at " << panel.x;
    EXPECT_LE(std::abs(label->y - (top + twips(60))), 1) << "label at y " << label->y << ", panel at " << panel.y;
    // Whole: its bottom edge shows, 765 twips below its top, on the panel's bottom edge.
    std::optional<int> edge;
    for (int y = label->y; y < std::min(p.height, panel.bottom() + 4); ++y) {
        int black = 0;
        for (int x = left; x < left + twips(4140); ++x) black += p.at(x, y) == Rgb{0, 0, 0} ? 1 : 0;
        if (black >= twips(4140) - 2) edge = y;
    }
    ASSERT_TRUE(edge.has_value()) << "the box's bottom edge is cut off";
    EXPECT_LE(std::abs(*edge - (label->y - twips(60) + twips(765) - 1)), 1) << "bottom edge at y " << *edge;
    EXPECT_LE(*edge, panel.bottom() + 1) << "the box overhangs its panel, whose bottom is at y " << panel.bottom();
    // Nothing above the box but the panel: no title bar, neither the toolkit's nor a compositor's.
    int notRed = 0;
    for (int y = top - 30; y < top - 1; ++y)
        for (int x = left; x < left + twips(4140); ++x) notRed += p.at(x, y) == kSelfTestRed ? 0 : 1;
    EXPECT_EQ(notRed, 0) << "something stands above the letter entry box";
    // Not a window of its own: nothing of the program shows but the main window.
    int windows = 0;
    for (const Accessible& w : app.application().children()) windows += w.showing() ? 1 : 0;
    EXPECT_EQ(windows, 1);

    app.type("e");
    app.key("Return");
    // The top of the label, above where the verdict then shows, is the panel's again.
    const Rect labelTop{left + twips(75), top + twips(60), twips(2700), twips(1710 - 1560)};
    EXPECT_TRUE(waitUntil([&] { return !desk->picture().boundsOf(kAboutGrey, labelTop); }))
        << "Enter did not answer";
    app.screenshot(shot("letter-entry-answered"), {panel.x, panel.y, panel.width, panel.height + 8});
    EXPECT_TRUE(waitUntil([&] { return app.eval().showing(); })) << "no verdict";
    EXPECT_TRUE(app.running());
}

TEST_P(E2eWaylandWindows, AboutMinimisedByTheCompositorComesBackAndTakesTheKeys) {
    if (GetParam() == CompositorKind::Weston) GTEST_SKIP() << "weston offers no way to minimise About";
    const Picture before = desk->picture();
    app.key("alt+h");
    ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_MENU_ITEM, "About Dittley...").showing(); }));
    app.key("a");
    const auto about = shownArea(kAboutGrey, twips(5820), twips(5670), before);
    ASSERT_TRUE(about.has_value()) << "About did not appear" << on();
    // As a user of each desktop does: mutter's shortcut, or the minimise button KWin draws on
    // every window with a parent, modal or not: its XdgToplevelWindow::isMinimizable refuses
    // only special windows without one.
    if (GetParam() == CompositorKind::Mutter) {
        app.key("super+h");
    } else {
        const auto button = minimiseButtonAbove(desk->picture(), *about);
        ASSERT_TRUE(button.has_value()) << "no minimise button above About" << on()
                                        << app.screenshot(shot("about-no-minimise"), desk->output());
        desk->click(button->first, button->second);
    }
    std::this_thread::sleep_for(1s);
    // KWin 6 knows About as modal (xdg-dialog-v1) and minimises its main window with it, as it
    // does on X11; its way back is the window switcher, which brings back the pair. Elsewhere the
    // main window stays, and a click on it is the way back (KWin 5 gives it the keyboard, which
    // passes on to About at once).
    const bool pairMinimised = GetParam() == CompositorKind::KWin && installedKWinMajor() >= 6;
    if (pairMinimised) {
        EXPECT_TRUE(waitUntil([&] { return !mainClient().has_value(); })) << "the main window stayed" << on();
        desk->pointAtOutput();
        app.key("alt+Tab");
    } else {
        desk->click(main.x + 20, main.y + main.height / 2);
        desk->pointAtOutput();
    }
    EXPECT_TRUE(shownArea(kAboutGrey, twips(5820), twips(5670), before).has_value()) << "About stayed away" << on();
    app.screenshot(shot("about-back"), desk->output());
    EXPECT_TRUE(waitUntil([&] { return app.window("About").active(); })) << "About did not get the keyboard" << on();
    app.key("Return");
    EXPECT_TRUE(waitUntil([&] { return !app.window("About"); })) << "the keys do not reach About" << on();
    EXPECT_TRUE(waitUntil([&] { return mainClient().has_value(); })) << "no main window after About" << on();
    EXPECT_TRUE(app.running());
}

TEST_P(E2eWaylandWindows, TheMainWindowStaysOnTheScreenWhenItsOwnMinimiseIsClickedUnderAbout) {
    if (!desk->toolkitDrawsFrames()) GTEST_SKIP() << "the compositor draws the frame and minimises the pair";
    // The toolkit's minimise button on the main window's title bar, above its menu bar.
    const int menuBar = app.frame().extents().height - twips(6465);
    ASSERT_GT(menuBar, 10) << "no menu bar height from " << app.frame().extents().height;
    const Picture before = desk->picture();
    app.key("alt+h");
    ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_MENU_ITEM, "About Dittley...").showing(); }));
    app.key("a");
    ASSERT_TRUE(shownArea(kAboutGrey, twips(5820), twips(5670), before).has_value()) << "About did not appear" << on();
    desk->click(main.right() - kMinimiseFromRight, main.y - menuBar - 13);
    std::this_thread::sleep_for(1s);
    desk->pointAtOutput();
    EXPECT_TRUE(waitUntil([&] { return mainClient().has_value(); })) << "the main window is gone" << on();
    EXPECT_TRUE(shownArea(kAboutGrey, twips(5820), twips(5670), before).has_value()) << "About is gone" << on();
    app.screenshot(shot("main-not-minimised"), desk->output());
    EXPECT_TRUE(waitUntil([&] { return app.window("About").active(); })) << "About did not get the keyboard" << on();
    app.key("Return");
    EXPECT_TRUE(waitUntil([&] { return !app.window("About"); })) << "the keys do not reach About" << on();
    EXPECT_TRUE(waitUntil([&] { return mainClient().has_value(); })) << "no main window after About" << on();
    EXPECT_TRUE(app.running());
}

// The program as an X11 client of KWin's XWayland, its keys and clicks coming through KWin.
class E2eKWinXWaylandWindows : public EndToEnd {
protected:
    void SetUp() override {
        kwin.emplace(desktop, CompositorKind::KWin, true);
        app.start(kwin->xwaylandClientEnvironment());
        ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_TEXT, "Message").showing(); }))
            << "the main window did not appear under KWin's XWayland\n" << app.log()
            << app.screenshot("kwin-xwayland-no-main-window", kwin->output());
    }

    void TearDown() override {
        EndToEnd::TearDown();
        app.stop();
        kwin.reset();
    }

    std::optional<Compositor> kwin;
};

TEST_F(E2eKWinXWaylandWindows, AClickOnTheMainWindowWhileTheChooserIsOpenLeavesTheKeyboardWithTheProgram) {
    const Accessible message = app.control(ATSPI_ROLE_TEXT, "Message");
    app.click(message.extents());
    app.key("alt+l");
    ASSERT_TRUE(waitUntil([&] { return app.window("select a text file").showing(); })) << "the chooser did not open";
    // Well away from the chooser and its frame: KWin gives the blocked main window the X
    // server's focus, and the toolkit passes the keys on to the chooser.
    const Rect box = message.extents();
    kwin->click(box.x - 100, box.bottom() + 40);
    kwin->pointAtOutput();
    std::string focus;
    ASSERT_TRUE(waitUntil([&] {
        focus = runCommand({"xdotool", "getwindowfocus", "getwindowname"}, kwin->xwaylandClientEnvironment()).output;
        return focus == "Dittley\n";
    })) << "KWin did not focus the main window but " << focus << " (click at " << box.x - 100 << ", " << box.bottom() + 40 << ")";
    app.key("Escape");
    ASSERT_TRUE(waitUntil([&] { return !app.window("select a text file"); })) << "Escape did not close the chooser";
    app.click(message.extents());
    app.type("abc");
    EXPECT_TRUE(waitUntil([&] { return message.text() == "abc"; })) << "typed keys went nowhere: " << message.text();
    // Access keys too: Settings opens its menu (Alt+H would hide the file view the chooser left).
    app.key("alt+s");
    EXPECT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_MENU_ITEM, "Show Code").showing(); }))
        << "Alt+S opened no menu";
    app.key("Escape");
    EXPECT_TRUE(app.running());
}

// On sway, the user moves the focus with its own commands, also to a main window that a modal
// window blocks; the focus is to pass on to the modal window, with sway's default answer to a
// program's activation request (mark the window, focus nothing) and with one that focuses it.
class E2eSwayWindows : public EndToEnd, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        sway.emplace(desktop, GetParam());
        app.start(sway->clientEnvironment());
        ASSERT_TRUE(waitUntil([&] { return app.frame() && sway->focusedTitle() == "Dittley"; }))
            << "the main window did not appear with the keyboard on sway\n" << app.log();
        // Settled: the window is drawn with its focus where it belongs.
        std::this_thread::sleep_for(500ms);
    }

    void TearDown() override {
        EndToEnd::TearDown();
        app.stop();
        sway.reset();
    }

    std::optional<Sway> sway;
};

TEST_P(E2eSwayWindows, FocusMovedToTheMainWindowUnderAModalWindowPassesToIt) {
    struct Modal {
        std::string title;
        std::string menuItem;  // the item of the Help menu that opens it, or none
        std::string open;      // the key that opens it from the main window or that menu
        std::string close;
    };
    const Modal modals[] = {{"About", "About Dittley...", "a", "Return"}, {"select a text file", "", "alt+l", "Escape"}};
    for (const Modal& modal : modals) {
        SCOPED_TRACE(modal.title);
        if (!modal.menuItem.empty()) {
            app.key("alt+h");
            // The item's key goes once the menu is open: sent before, it would be typed into the message box.
            ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_MENU_ITEM, modal.menuItem).showing(); }))
                << "the Help menu did not open";
        }
        app.key(modal.open);
        ASSERT_TRUE(waitUntil([&] { return app.window(modal.title) && sway->focusedTitle() == modal.title; }))
            << "it did not open with the keyboard; sway focuses " << sway->focusedTitle();
        const long long id = sway->idOf(modal.title);
        sway->message({"[title=\"^Dittley$\"] focus"});
        EXPECT_TRUE(waitUntil([&] { return sway->focusedTitle() == modal.title; }))
            << "the focus stayed on " << sway->focusedTitle();
        EXPECT_TRUE(waitUntil([&] { return app.window(modal.title).active(); })) << "it did not get the keyboard";
        // Where sway focuses a window that asks for it, the modal window asks and is the same
        // window still; elsewhere it is shown afresh, the one way to the keyboard there.
        if (GetParam() == "smart") {
            EXPECT_EQ(sway->idOf(modal.title), id) << "it was shown afresh";
        }
        app.screenshot("focused-back-sway-" + GetParam() + "-" + modal.title.substr(0, 6),
                       {0, 0, Desktop::kScreenWidth, Desktop::kScreenHeight});
        app.key(modal.close);
        ASSERT_TRUE(waitUntil([&] { return !app.window(modal.title); })) << modal.close << " did not reach it";
        ASSERT_TRUE(waitUntil([&] { return sway->focusedTitle() == "Dittley"; }))
            << "after it, sway focuses " << sway->focusedTitle();
    }
    // The keyboard is the main window's again: Alt+Q quits.
    app.key("alt+q");
    EXPECT_TRUE(app.waitForExit()) << "Alt+Q did not quit";
}

INSTANTIATE_TEST_SUITE_P(Activation, E2eSwayWindows, ::testing::Values("urgent", "smart"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param == "urgent" ? std::string("SwaysDefault") : std::string("FocusOnActivation");
                         });

INSTANTIATE_TEST_SUITE_P(Compositors, E2eWaylandWindows,
                         ::testing::Values(CompositorKind::Weston, CompositorKind::Mutter, CompositorKind::KWin),
                         [](const ::testing::TestParamInfo<CompositorKind>& info) {
                             std::string name = nameOf(info.param);
                             name[0] = static_cast<char>(std::toupper(name[0]));
                             return name == "Kwin" ? std::string("KWin") : name;
                         });

}  // namespace
}  // namespace e2e
