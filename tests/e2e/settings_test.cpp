/*
 * Chooses settings by keyboard, ends the program and compares what it stored, or starts it again
 * to see or hear the same choices. The steps for choosing are shared by the two tests that
 * restart; the third chooses nothing and closes the window instead. Each test waits for the exit
 * before it reads the settings or starts again, because the values checked are those left by a
 * finished run.
 */
#include "harness/fixture.h"

namespace e2e {
namespace {

class E2eSettings : public EndToEnd {
protected:
    // The Yes or No item under Settings > Show Code or Settings > Show Letters.
    Accessible displayItem(const std::string& submenu, const std::string& item) {
        // Show Code and Show Letters each hold a Yes and a No, so the search for the item starts
        // inside the named submenu.
        return app.control(ATSPI_ROLE_MENU_ITEM, submenu).find(ATSPI_ROLE_MENU_ITEM, item);
    }

    // 10 wpm and 333 Hertz by their access keys, Show Code No through the menu by keyboard,
    // each step seen to take effect before the next.
    void chooseTenWpm333HertzNoCode() {
        app.focusMessageBox();
        app.key("alt+0");
        ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_RADIO_BUTTON, "10 wpm").checked(); }));
        app.key("alt+3");
        ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_RADIO_BUTTON, "333 Hertz").checked(); }));
        app.key("alt+s");
        ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_MENU_ITEM, "Show Code").showing(); }))
            << app.frame().describe();
        // Down and Right open the Show Code submenu and the later Down reaches No, so the keys
        // rely on the order of the menu items.
        app.key("Down");
        app.key("Right");
        ASSERT_TRUE(waitUntil([&] { return displayItem("Show Code", "No").showing(); })) << app.frame().describe();
        app.key("Down");
        app.key("Return");
        ASSERT_TRUE(waitUntil([&] { return displayItem("Show Code", "No").checked(); })) << app.frame().describe();
    }
};

TEST_F(E2eSettings, ChoicesAreStoredAtQuitAndShownAtTheNextStart) {
    app.start();
    app.mainWindow();
    // A failed ASSERT inside the helper only returns from the helper; this macro ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(chooseTenWpm333HertzNoCode());
    app.key("alt+q");
    ASSERT_TRUE(app.waitForExit()) << "Quit did not end the program";
    EXPECT_EQ(app.exitStatus(), 0);

    // The speed is not stored as words per minute: 10 wpm gives 33, while 333 Hertz is stored as
    // 333. Letters was not touched and is still written, as ON.
    const IniFile expected = {
        {"Speed", {{"1", "33"}}}, {"Frequency", {{"1", "333"}}}, {"Code", {{"1", "OFF"}}}, {"Letters", {{"1", "ON"}}}};
    EXPECT_EQ(app.settings(), expected);

    app.start();
    app.mainWindow();
    EXPECT_TRUE(app.control(ATSPI_ROLE_RADIO_BUTTON, "10 wpm").checked());
    EXPECT_TRUE(app.control(ATSPI_ROLE_RADIO_BUTTON, "333 Hertz").checked());
    for (const char* other : {"  5 wpm", "15 wpm", "20 wpm"}) EXPECT_FALSE(app.control(ATSPI_ROLE_RADIO_BUTTON, other).checked());
    for (const char* other : {"667 Hertz", "1000 Hertz"}) EXPECT_FALSE(app.control(ATSPI_ROLE_RADIO_BUTTON, other).checked());
    EXPECT_TRUE(displayItem("Show Code", "No").checked());
    EXPECT_FALSE(displayItem("Show Code", "Yes").checked());
    EXPECT_TRUE(displayItem("Show Letters", "Yes").checked());
    EXPECT_FALSE(displayItem("Show Letters", "No").checked());
}

class E2eHeardSettings : public E2eSettings {};

TEST_F(E2eHeardSettings, TheNextStartPlaysAtTheStoredSpeedAndTone) {
    oneTake([&] {
        app.start();
        app.mainWindow();
        ASSERT_NO_FATAL_FAILURE(chooseTenWpm333HertzNoCode());
        app.key("alt+q");
        ASSERT_TRUE(app.waitForExit());

        // Recording starts after the first run has ended, so it covers the restarted program
        // alone.
        ASSERT_NO_FATAL_FAILURE(startRecording());
        app.start();
        app.focusMessageBox();
        app.type("TEST");
        ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_TEXT, "Message").text() == "TEST"; }));
        playControls();
        app.key("alt+m");
        ASSERT_TRUE(waitForTones(1)) << "nothing was heard";
        ASSERT_TRUE(waitForPlaybackEnd());
        const Hearing h = listen(kUnitMs10Wpm);
        EXPECT_EQ(h.text(), "TEST") << "tones and gaps (ms): " << h.timing();
        const Keying k = measure(h);
        EXPECT_NEAR(k.dotMs, kUnitMs10Wpm, 4);
        EXPECT_NEAR(k.dashMs, 3 * kUnitMs10Wpm, 6);
        // Anything from 329 to 337 passes, far from the default of 667 that a lost choice would
        // give.
        EXPECT_NEAR(k.hz, 333, 4);
    });
}

TEST_F(E2eSettings, ClosingTheWindowRunsTheSameExitAsQuit) {
    // A first run changes nothing, so only the exit itself can write the settings.
    app.start();
    const TopLevel main = app.mainWindow();
    // With no file beforehand, the settings read after the exit must come from this run.
    ASSERT_FALSE(std::filesystem::exists(app.settingsFile()));
    x.requestClose(main.id);
    ASSERT_TRUE(app.waitForExit()) << "the close request did not end the program";
    EXPECT_EQ(app.exitStatus(), 0);
    const IniFile expected = {
        {"Speed", {{"1", "19"}}}, {"Frequency", {{"1", "667"}}}, {"Code", {{"1", "ON"}}}, {"Letters", {{"1", "ON"}}}};
    EXPECT_EQ(app.settings(), expected);
}

}  // namespace
}  // namespace e2e
