/*
 * Plays typed messages through the real window and judges them by the recorded sound. Each test
 * starts recording before the program, types a message, presses the shortcuts and has listen()
 * turn the recording into characters. The recording runs on through a whole test, so every later
 * Hearing also holds the earlier tones, and waits for new sound count from the tones already
 * heard.
 */
#include "harness/fixture.h"

namespace e2e {
namespace {

// Pause, Continue and Stop are pressed while the first character, a long "0", sounds: each
// must let that character finish and act before the next one.
constexpr const char* kLongFirst = "0K5";

class E2eHeardMessage : public EndToEnd {
protected:
    // Returns once the box holds exactly this text, so a shortcut pressed next cannot overtake the
    // typing. A failed ASSERT leaves only this function, hence the ASSERT_NO_FATAL_FAILURE around
    // its calls.
    void typeMessage(const std::string& message) {
        app.focusMessageBox();
        app.type(message);
        ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_TEXT, "Message").text() == message; }))
            << "the message box holds '" << app.control(ATSPI_ROLE_TEXT, "Message").text() << "'";
    }

    // Failure text: the code heard for each character, then the raw timing.
    std::string codes(const Hearing& h) {
        std::string out;
        for (const auto& c : h.characters) out += c.code + ' ';
        return out + "\ntones and gaps (ms): " + h.timing();
    }

    // From the program's start to the first tone of kLongFirst, while that "0" still sounds.
    void playLongFirst(PlayControls& buttons) {
        ASSERT_NO_FATAL_FAILURE(startRecording());
        app.start();
        ASSERT_NO_FATAL_FAILURE(typeMessage(kLongFirst));
        // The buttons are looked up before playing starts, which leaves the length of the "0" for
        // the caller's key press: five dashes and four gaps, 5 * 3 + 4 = 19 units.
        buttons = playControls();
        app.key("alt+m");
        ASSERT_TRUE(waitForTones(1)) << "nothing was heard";
    }
};

TEST_F(E2eHeardMessage, TheTypedMessageIsHeardAtTheChosenSpeedAndTone) {
    oneTake([&] {
        ASSERT_NO_FATAL_FAILURE(startRecording());
        app.start();
        app.focusMessageBox();
        app.key("alt+2");
        ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_RADIO_BUTTON, "20 wpm").checked(); }));
        app.key("alt+1");
        ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_RADIO_BUTTON, "1000 Hertz").checked(); }));
        ASSERT_NO_FATAL_FAILURE(typeMessage("Hi 73"));
        playControls();
        app.key("alt+m");
        ASSERT_TRUE(waitForTones(1)) << "nothing was heard";
        ASSERT_TRUE(waitForPlaybackEnd());

        const Hearing h = listen(kUnitMs20Wpm);
        EXPECT_EQ(h.text(), expectedHearing("Hi 73")) << codes(h);
        // The literal keeps the test from resting on expectedHearing() alone.
        EXPECT_EQ(h.text(), "HI 73");
        const Keying k = measure(h);
        EXPECT_NEAR(k.dotMs, kUnitMs20Wpm, 4);
        // A dash lasts three units, so its tolerance is wider than the dot's.
        EXPECT_NEAR(k.dashMs, 3 * kUnitMs20Wpm, 6);
        EXPECT_NEAR(k.hz, 1000, 5);
        // What the program printed while it played stays on the window: the picture for newcomers.
        app.screenshot("main-window", app.mainWindow().rect);
    });
}

TEST_F(E2eHeardMessage, PauseAndContinueTakeEffectAtTheNextCharacter) {
    oneTake([&] {
        PlayControls buttons;
        ASSERT_NO_FATAL_FAILURE(playLongFirst(buttons));
        app.key("alt+p");
        // Continue becoming enabled is the sign that the program has accepted the pause.
        ASSERT_TRUE(waitUntil([&] { return buttons.cont.enabled(); })) << "Pause did not take";
        EXPECT_FALSE(buttons.pause.enabled());
        ASSERT_TRUE(waitForSilence(1500ms));
        const Hearing paused = listen(kUnitMs15Wpm);
        EXPECT_EQ(paused.letters(), "0") << codes(paused);
        app.key("alt+c");
        // The "0" alone gives five tones, so this waits for the sixth, the first of the "K".
        ASSERT_TRUE(waitForTones(paused.tones.size() + 1)) << "Continue did not resume";
        ASSERT_TRUE(waitForPlaybackEnd());

        const Hearing h = listen(kUnitMs15Wpm);
        // Fatal on a mismatch, since the lines below index characters 0 to 2.
        ASSERT_EQ(h.letters(), "0K5") << codes(h);
        // The gap after the "0" must contain the whole silence waited for above, while the gap
        // between "K" and "5" must be an ordinary one, which shows that the pause does not linger.
        const double pauseMs = h.characters[1].startMs - h.characters[0].endMs;
        const double normalMs = h.characters[2].startMs - h.characters[1].endMs;
        EXPECT_GE(pauseMs, 1500);
        EXPECT_LT(normalMs, 6 * kUnitMs15Wpm) << "the character after the pause";
    });
}

TEST_F(E2eHeardMessage, StopTakesEffectAtTheNextCharacterAndPlayingCanStartAgain) {
    oneTake([&] {
        PlayControls buttons;
        ASSERT_NO_FATAL_FAILURE(playLongFirst(buttons));
        ASSERT_FALSE(buttons.playit.enabled());
        app.key("alt+s");
        // Play Message is disabled during playback, so its return marks the end.
        ASSERT_TRUE(waitUntil([&] { return buttons.playit.enabled(); })) << "Stop did not end the playback";
        EXPECT_FALSE(buttons.pause.enabled());
        EXPECT_FALSE(buttons.cont.enabled());
        ASSERT_TRUE(waitForSilence(1000ms));
        const Hearing stopped = listen(kUnitMs15Wpm);
        EXPECT_EQ(stopped.letters(), "0") << codes(stopped);

        app.key("alt+m");
        ASSERT_TRUE(waitForTones(stopped.tones.size() + 1)) << "Play Message did not start again";
        ASSERT_TRUE(waitForPlaybackEnd());
        const Hearing h = listen(kUnitMs15Wpm);
        // The stopped "0" is still in the recording, followed by the full "0K5": playing starts
        // again from the beginning and does not resume at the "K".
        EXPECT_EQ(h.letters(), "00K5") << codes(h);
    });
}

}  // namespace
}  // namespace e2e
