#include <fstream>

#include "harness/fixture.h"

namespace e2e {
namespace {

class E2eTextFile : public EndToEnd {
protected:
    void SetUp() override {
        lesson = desktop.dir() / "home" / "lesson.txt";
        // Lines end in CR LF: a line feed alone does not end a line for the program.
        std::ofstream(lesson, std::ios::binary) << "HI\r\nOK\r\n";
    }

    // The label beside "Play Status:", found while the program is idle.
    Accessible fileStatus() {
        if (status) return status;
        const Accessible heading = app.control(ATSPI_ROLE_LABEL, "Play Status:");
        const auto panel = heading.parent().children();
        for (std::size_t k = 0; k + 1 < panel.size(); ++k)
            if (panel[k].name() == "Play Status:") status = panel[k + 1];
        return status;
    }

    // Load File, then the full path typed into the chooser's name box, then Enter.
    void loadLesson() {
        status = {};  // a new take runs a new program
        app.focusMessageBox();
        app.key("alt+l");
        std::optional<TopLevel> chooser;
        ASSERT_TRUE(waitUntil([&] { return (chooser = x.viewableNamed("select a text file")).has_value(); }))
            << "no window captioned 'select a text file'";
        const Accessible dialog = app.window("select a text file");
        ASSERT_TRUE(dialog) << app.application().describe();
        if (shoot) app.screenshot("file-chooser", chooser->rect);
        const Accessible nameBox = dialog.find([](const Accessible& a) { return a.role() == ATSPI_ROLE_TEXT && a.showing(); });
        ASSERT_TRUE(nameBox) << dialog.describe();
        app.click(nameBox.extents());
        app.key("ctrl+a");
        app.type(lesson.string());
        ASSERT_TRUE(waitUntil([&] { return nameBox.text() == lesson.string(); })) << nameBox.text();
        app.key("Return");
        ASSERT_TRUE(waitUntil([&] { return !x.viewableNamed("select a text file"); })) << "the chooser stayed open";
        ASSERT_TRUE(waitUntil([&] { return fileStatus().name() == "Not playing"; })) << fileStatus().name();
        // Without a window manager nothing hands the keyboard back to the main window.
        app.focusMessageBox();
    }

    std::filesystem::path lesson;
    Accessible status;
    bool shoot = false;
    // Each line gets two blanks in front and a carriage return and line feed behind.
    const std::string prepared = "  HI\r\n  OK\r\n";
};

TEST_F(E2eTextFile, LoadFileThroughTheChooserThenViewFileShowsAndHidesIt) {
    app.start();
    app.mainWindow();
    shoot = true;
    ASSERT_NO_FATAL_FAILURE(loadLesson());
    EXPECT_TRUE(app.control(ATSPI_ROLE_LABEL, lesson.string()));
    // Loading shows the file at once.
    const Accessible display = app.control(ATSPI_ROLE_TEXT, "File Display");
    EXPECT_EQ(display.text(), "  HI\n  OK\n");
    ASSERT_TRUE(app.control(ATSPI_ROLE_PUSH_BUTTON, "Hide File"));
    app.key("alt+h");
    ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_PUSH_BUTTON, "View File"); })) << app.frame().describe();
    EXPECT_EQ(display.text(), "");
    app.key("alt+v");
    ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_PUSH_BUTTON, "Hide File"); })) << app.frame().describe();
    EXPECT_EQ(display.text(), "  HI\n  OK\n");
}

class E2eHeardTextFile : public E2eTextFile {};

TEST_F(E2eHeardTextFile, PlayFileIsHeardWithThePlayStatusFollowing) {
    oneTake([&] {
        ASSERT_NO_FATAL_FAILURE(startRecording());
        app.start();
        app.mainWindow();
        app.focusMessageBox();
        app.key("alt+2");
        ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_RADIO_BUTTON, "20 wpm").checked(); }));
        ASSERT_NO_FATAL_FAILURE(loadLesson());
        playControls();

        app.key("alt+f");
        ASSERT_TRUE(waitUntil([&] { return fileStatus().name() == "Playing text file"; })) << fileStatus().name();
        ASSERT_TRUE(waitForTones(1)) << "nothing was heard";
        app.key("alt+p");
        ASSERT_TRUE(waitUntil([&] { return fileStatus().name() == "Paused"; })) << fileStatus().name();
        ASSERT_TRUE(waitForSilence(1000ms));
        app.key("alt+c");
        ASSERT_TRUE(waitUntil([&] { return fileStatus().name() == "Playing text file"; })) << fileStatus().name();
        ASSERT_TRUE(waitUntil([&] { return fileStatus().name() == "Finished playing text file"; }))
            << fileStatus().name();
        ASSERT_TRUE(waitForPlaybackEnd());

        std::string expected = expectedHearing(prepared);
        std::erase(expected, ' ');
        const Hearing h = listen(kUnitMs20Wpm);
        EXPECT_EQ(h.letters(), expected) << "tones and gaps (ms): " << h.timing();
    });
}

}  // namespace
}  // namespace e2e
