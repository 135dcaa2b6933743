#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>

#include "harness/accessibility.h"
#include "harness/desktop.h"
#include "harness/dittley_app.h"
#include "harness/morse_ear.h"
#include "harness/recorder.h"
#include "harness/wait.h"
#include "harness/x_display.h"
#include "support/server_takes.h"

namespace e2e {

// One unit (a dot) in ms at each speed: three sound counts of 3 ms per base value.
constexpr double kUnitMs5Wpm = 67 * 3.0;
constexpr double kUnitMs10Wpm = 33 * 3.0;
constexpr double kUnitMs15Wpm = 19 * 3.0;
constexpr double kUnitMs20Wpm = 13 * 3.0;

// Each test gets a desktop of its own, and the program on it not yet started.
class EndToEnd : public ::testing::Test {
protected:
    void TearDown() override {
        if (HasFailure()) std::cerr << "--- program output ---\n" << app.log() << "--- end ---\n";
    }

    void startRecording() {
        recorder.emplace(desktop);
        ASSERT_TRUE(recorder->waitUntilRecording()) << "the recording did not start";
    }

    std::vector<HeardTone> tones() { return recorder->tones(); }

    // Until the recording holds at least `count` whole tones.
    bool waitForTones(std::size_t count) {
        return waitUntil([&] { return tones().size() >= count; }, kPatience, 25ms);
    }

    // Silence on the recording for `span` after its last tone: what a listener hears as
    // "nothing more is coming" (a long pause, or the end).
    bool waitForSilence(std::chrono::milliseconds span) {
        return waitUntil([&] {
            const auto t = tones();
            const double lastMs = t.empty() ? 0 : t.back().offMs;
            return recorder->seconds() * 1000 - lastMs >= static_cast<double>(span.count());
        });
    }

    // A playback that has been heard to begin ends: Play Message is enabled again, and the
    // recording has caught up with the end of the sound.
    bool waitForPlaybackEnd() {
        const Accessible playit = app.control(ATSPI_ROLE_PUSH_BUTTON, "Play Message");
        if (!waitUntil([&] { return playit.enabled(); })) return false;
        const double at = recorder->seconds();
        return waitUntil([&] { return recorder->seconds() >= at + 0.5; });
    }

    // What a listener hears so far. A recording garbled by dropouts of the program's sound
    // stream ends the take (see oneTake()).
    Hearing listen(double unitMs) {
        Hearing h = hear(tones(), unitMs);
        if (const std::string why = h.garbled(); !why.empty()) throw GarbledTake{why};
        return h;
    }

    // Runs a listening scenario from the program's start. The sound servers and the recorder run
    // at real-time priority, as on a desktop, so a recording garbled by dropouts of the program's
    // sound stream is a fault of the program: it fails the test with what was heard. Only a take
    // that failed while PipeWire's graph itself missed a cycle is taken again, the program
    // started anew (server_takes.h).
    struct GarbledTake {
        std::string why;
    };
    void oneTake(const std::function<void()>& scenario) {
        std::vector<std::string> env;
        for (const auto& [name, value] : desktop.environment()) env.push_back(name + "=" + value);
        server_takes::takeAgainWhenTheServerMissed(
            env,
            [&] {
                try {
                    scenario();
                } catch (const GarbledTake& garbled) {
                    ADD_FAILURE() << "the recording was garbled: " << garbled.why;
                }
            },
            [&] {
                app.stop();
                recorder.reset();
                std::filesystem::remove_all(desktop.dir() / "config");
                std::filesystem::create_directory(desktop.dir() / "config");
            });
    }

    // The play-control buttons, found before anything plays.
    struct PlayControls {
        Accessible playit, pause, cont, stop;
    };
    PlayControls playControls() {
        return {app.control(ATSPI_ROLE_PUSH_BUTTON, "Play Message"), app.control(ATSPI_ROLE_PUSH_BUTTON, "Pause"),
                app.control(ATSPI_ROLE_PUSH_BUTTON, "Continue"), app.control(ATSPI_ROLE_PUSH_BUTTON, "Stop")};
    }

    Desktop desktop;
    XDisplay x{desktop.display()};
    Accessibility a11y;
    DittleyApp app{desktop, x, a11y};
    std::optional<Recorder> recorder;
};

}  // namespace e2e
