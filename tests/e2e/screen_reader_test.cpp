#include <atspi/atspi.h>

#include <fstream>
#include <memory>
#include <regex>

#include "engine/code_table.h"
#include "harness/fixture.h"
#include "harness/screen_reader.h"

namespace e2e {
namespace {

bool focused(const Accessible& a) { return a.focused(); }

// The program with Orca running, as a blind user meets it. Nothing here listens to the sound.
class E2eScreenReader : public EndToEnd {
protected:
    void SetUp() override {
        orca = std::make_unique<ScreenReader>(desktop);
        app.start();
        app.focusMessageBox();
    }
    void TearDown() override {
        if (HasFailure() && orca) std::cerr << "--- Orca said ---\n" << orca->said() << "--- end ---\n";
        EndToEnd::TearDown();
    }

    // The printed lines as a screen reader reads them.
    Accessible printedText() { return app.control(ATSPI_ROLE_TEXT, "Printed letters and codes"); }

    // Types a message into the box and waits until the box holds it. Qt takes an access key as
    // soon as it comes, while the keys typed before it wait until the reader has seen them: one
    // pressed at once could play what the box held before.
    bool typeMessage(const std::string& text) {
        app.type(text);
        return waitUntil([&] { return app.control(ATSPI_ROLE_TEXT, "Message").text() == text; });
    }

    std::unique_ptr<ScreenReader> orca;
};

TEST_F(E2eScreenReader, TheReceiveDrillSpeaksItsPromptAndItsVerdict) {
    const Accessible printed = printedText();
    ASSERT_TRUE(printed) << app.frame().describe();
    const std::size_t before = orca->spoken().size();
    pressAccessKey(desktop, "r");

    // The dialog opens once the letter has sounded; its entry is named by the prompt.
    const int prompt = orca->waitToSay({"Enter Letter"}, before);
    ASSERT_GE(prompt, 0) << orca->said(before);
    // A blind user who cannot yet read by ear has the letter from the printed text.
    const std::string shown = printed.text();
    ASSERT_FALSE(shown.empty());
    const std::string letter(1, shown.front());
    ASSERT_TRUE(letter[0] >= 'A' && letter[0] <= 'Z') << shown;

    app.type(letter);
    app.key("Return");
    // The verdict is spoken where the user is, after the main window has said itself again.
    const int verdict = orca->waitToSay({"Correct.", "Answer is " + letter}, static_cast<std::size_t>(prompt) + 1);
    ASSERT_GE(verdict, 0) << orca->said(before);
    EXPECT_EQ(orca->spoken()[static_cast<std::size_t>(verdict)].find("Incorrect"), std::string::npos);
    EXPECT_EQ(app.eval().name(), "Correct.  Answer is " + letter);
    // The focus has not moved: the next message is typed straight away.
    EXPECT_TRUE(waitUntil([&] { return focused(app.control(ATSPI_ROLE_TEXT, "Message")); }));
}

TEST_F(E2eScreenReader, TheSendDrillSpeaksItsPromptAndItsVerdictWithTheCode) {
    const std::size_t before = orca->spoken().size();
    pressAccessKey(desktop, "e");
    const int prompt = orca->waitToSay({"Enter code for "}, before);
    ASSERT_GE(prompt, 0) << orca->said(before);
    const std::string line = orca->spoken()[static_cast<std::size_t>(prompt)];
    std::smatch asked;
    ASSERT_TRUE(std::regex_search(line, asked, std::regex("Enter code for ([A-Z])"))) << orca->said(before);
    const char letter = asked[1].str().front();
    const std::string code = engine::CodeTable::built().lookup(static_cast<char32_t>(letter));

    app.type(code);
    app.key("Return");
    const int verdict = orca->waitToSay({"Correct.", "Answer is " + code}, static_cast<std::size_t>(prompt) + 1);
    ASSERT_GE(verdict, 0) << orca->said(before);
    EXPECT_EQ(orca->spoken()[static_cast<std::size_t>(verdict)].find("Incorrect"), std::string::npos);
    EXPECT_TRUE(waitUntil([&] { return focused(app.control(ATSPI_ROLE_TEXT, "Message")); }));
}

TEST_F(E2eScreenReader, TheLettersAndCodesOfAPlayAreATextThatGrowsWhileItPlays) {
    const Accessible printed = printedText();
    ASSERT_TRUE(printed) << app.frame().describe();
    ASSERT_TRUE(typeMessage("PARIS"));
    const Accessible playit = app.control(ATSPI_ROLE_PUSH_BUTTON, "Play Message");
    const std::string expected = "P = .--.\nA = .-\nR = .-.\nI = ..\nS = ...\n \n";

    for (int play = 1; play <= 2; ++play) {
        TextEvents events(printed);
        pressAccessKey(desktop, "m");
        ASSERT_TRUE(waitUntil([&] { events.changes(); return !playit.enabled(); }, kPatience, 5ms));
        ASSERT_TRUE(waitUntil([&] { events.changes(); return playit.enabled(); }, kPatience, 5ms));
        const auto ended = std::chrono::steady_clock::now();
        // Anything still on its way arrives meanwhile.
        for (const auto until = ended + 300ms; std::chrono::steady_clock::now() < until;) {
            events.changes();
            std::this_thread::sleep_for(10ms);
        }

        // What a review key reads: each letter with its code, on a line of its own, in order;
        // the play before was cleared away.
        EXPECT_EQ(printed.text(), expected) << "play " << play;
        std::vector<TextEvents::Change> inserted;
        std::string removed;
        for (const auto& c : events.changes()) {
            if (c.inserted) inserted.push_back(c);
            else removed += c.text;
        }
        std::string lines;
        for (const auto& c : inserted) {
            // A screen reader puts each insertion where the event says: at the text's end.
            EXPECT_EQ(c.offset, static_cast<int>(lines.size())) << "play " << play << ": " << c.text;
            lines += c.text;
        }
        EXPECT_EQ(lines, expected) << "play " << play << ": the insertions, one per printed line";
        EXPECT_EQ(inserted.size(), 6u) << "play " << play;
        EXPECT_EQ(removed, play == 1 ? "" : expected) << "play " << play << ": a play starts from a clear text";
        // Line by line while it played, not all at its end: PARIS takes seconds at 15 wpm.
        ASSERT_FALSE(inserted.empty());
        EXPECT_LT(inserted.back().at, ended);
        EXPECT_GT(inserted.back().at - inserted.front().at, 1500ms) << "play " << play;
    }
}

TEST_F(E2eScreenReader, TabEntersEachOptionGroupAtItsSelectedOption) {
    const Accessible speed = app.control(ATSPI_ROLE_RADIO_BUTTON, "15 wpm");
    const Accessible tone = app.control(ATSPI_ROLE_RADIO_BUTTON, "667 Hertz");
    // The settings' defaults; a user of this test's desktop has stored nothing.
    ASSERT_TRUE(speed.checked() && tone.checked()) << app.frame().describe();

    const std::size_t first = orca->spoken().size();
    std::size_t before = first;
    app.key("shift+Tab");
    ASSERT_TRUE(waitUntil([&] { return focused(tone); })) << app.frame().describe();
    EXPECT_GE(orca->waitToSay({"667 Hertz"}, before), 0) << orca->said(before);
    EXPECT_GE(orca->waitToSay({"OSCILLATOR FREQUENCY"}, before), 0) << orca->said(before);

    before = orca->spoken().size();
    app.key("shift+Tab");
    ASSERT_TRUE(waitUntil([&] { return focused(speed); })) << app.frame().describe();
    const int said = orca->waitToSay({"15 wpm"}, before);
    EXPECT_GE(said, 0) << orca->said(before);
    EXPECT_GE(orca->waitToSay({"SPEED"}, before), 0) << orca->said(before);
    EXPECT_GE(orca->waitToSay({"selected"}, before), 0) << orca->said(before);
    const auto spoken = orca->spoken();
    for (std::size_t k = first; k < spoken.size(); ++k)
        EXPECT_EQ(spoken[k].find("not selected"), std::string::npos) << "Orca spoke an option that is not selected";

    // Tab leaves the group at once, into the next group at its selected option.
    app.key("Tab");
    EXPECT_TRUE(waitUntil([&] { return focused(tone); })) << "Tab stayed in the speed group";
    app.key("Tab");
    EXPECT_TRUE(waitUntil([&] { return focused(app.control(ATSPI_ROLE_TEXT, "Message")); }));
}

TEST_F(E2eScreenReader, TheLoadedFileAndThePlayStatusAreSpokenWithoutChatterWhileTheFilePlays) {
    const auto lesson = desktop.dir() / "lesson.txt";
    std::ofstream(lesson) << "HI\n";
    pressAccessKey(desktop, "l");
    ASSERT_GE(orca->waitToSay({"File Name:"}), 0) << orca->said();
    app.key("ctrl+a");
    // At the pace of a person: typed at machine speed, the chooser's events flood Orca, which then
    // drops what is not about the focus.
    desktop.run({"xdotool", "type", "--delay", "120", "--", lesson.string()});
    std::size_t before = orca->spoken().size();
    app.key("Return");
    const int loaded = orca->waitToSay({"File Loaded: " + lesson.string(), "Play Status: Not playing"}, before);
    ASSERT_GE(loaded, 0) << orca->said(before);

    before = orca->spoken().size();
    pressAccessKey(desktop, "f");
    const int playing = orca->waitToSay({"Play Status: Playing text file"}, before);
    ASSERT_GE(playing, 0) << orca->said(before);
    const int finished = orca->waitToSay({"Play Status: Finished playing text file"}, static_cast<std::size_t>(playing) + 1);
    ASSERT_GE(finished, 0) << orca->said(before);
    // In between, nothing of what was printed: no letter, no code.
    const auto spoken = orca->spoken();
    for (int k = playing + 1; k < finished; ++k) {
        const std::string& line = spoken[static_cast<std::size_t>(k)];
        EXPECT_EQ(line.find(" = "), std::string::npos) << line;
        EXPECT_EQ(line.find("...."), std::string::npos) << line;
    }
    // The focus stayed where the user was.
    EXPECT_TRUE(focused(app.control(ATSPI_ROLE_TEXT, "Message")));
}

// How many utterances after the first `from` contain `part`.
int countSaid(const ScreenReader& orca, const std::string& part, std::size_t from) {
    const auto all = orca.spoken();
    int n = 0;
    for (std::size_t k = from; k < all.size(); ++k) n += all[k].find(part) != std::string::npos;
    return n;
}

TEST_F(E2eScreenReader, PauseContinueAndStopOfATypedMessageAreSpokenOnceEachAndNothingWhileItPlaysByItself) {
    const Accessible playit = app.control(ATSPI_ROLE_PUSH_BUTTON, "Play Message");
    const Accessible pause = app.control(ATSPI_ROLE_PUSH_BUTTON, "Pause");
    const std::vector<std::string> changes = {"Paused", "Playing", "Stopped"};
    // A message that plays to its end says nothing of its own.
    ASSERT_TRUE(typeMessage("EE"));
    std::size_t before = orca->spoken().size();
    pressAccessKey(desktop, "m");
    ASSERT_TRUE(waitUntil([&] { return !playit.enabled(); }));
    ASSERT_TRUE(waitUntil([&] { return playit.enabled(); }));
    std::this_thread::sleep_for(1s);
    for (const auto& change : changes) EXPECT_EQ(countSaid(*orca, change, before), 0) << orca->said(before);

    // Some 30 s at 15 wpm: under load the reader may take many seconds to speak each change, and
    // Alt+S must still find the message playing (on an idle window it opens Settings).
    app.key("ctrl+a");
    ASSERT_TRUE(typeMessage("PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS"))
        << app.control(ATSPI_ROLE_TEXT, "Message").text();
    before = orca->spoken().size();
    pressAccessKey(desktop, "m");
    ASSERT_TRUE(waitUntil([&] { return !playit.enabled(); }));
    std::size_t step = orca->spoken().size();
    for (const auto& [key, change] : {std::pair{"p", "Paused"}, {"c", "Playing"}, {"s", "Stopped"}}) {
        ASSERT_FALSE(playit.enabled()) << "the message ended before Alt+" << key << "\n" << orca->said(before);
        pressAccessKey(desktop, key);
        const int said = orca->waitToSay({change}, step);
        ASSERT_GE(said, 0) << "Alt+" << key << "\n" << orca->said(before);
        // Briefly, and not as the text file's status.
        EXPECT_EQ(orca->spoken()[static_cast<std::size_t>(said)].find("Play Status"), std::string::npos);
        step = static_cast<std::size_t>(said) + 1;
    }
    ASSERT_TRUE(waitUntil([&] { return playit.enabled(); }));
    std::this_thread::sleep_for(1s);
    for (const auto& change : changes) EXPECT_EQ(countSaid(*orca, change, before), 1) << change << "\n" << orca->said(before);

    // Space on the Pause button says the same.
    before = orca->spoken().size();
    pressAccessKey(desktop, "m");
    ASSERT_TRUE(waitUntil([&] { return !playit.enabled(); }));
    // Round the whole chain, a press at a time: under load a reader slow to answer key events can
    // leave the focus anywhere in it.
    ASSERT_TRUE(tabTo(app, pause, "Tab", 22)) << orca->said(before);
    step = orca->spoken().size();
    app.key("space");
    EXPECT_GE(orca->waitToSay({"Paused"}, step), 0) << orca->said(before);
    pressAccessKey(desktop, "s");
    EXPECT_GE(orca->waitToSay({"Stopped"}, step), 0) << orca->said(before);
    ASSERT_TRUE(waitUntil([&] { return playit.enabled(); }));
}

TEST_F(E2eScreenReader, AfterAPlayTabReachesThePrintedLinesAndTheArrowsReadThemLineByLine) {
    const Accessible printed = printedText();
    ASSERT_TRUE(printed) << app.frame().describe();
    const Accessible playit = app.control(ATSPI_ROLE_PUSH_BUTTON, "Play Message");
    ASSERT_TRUE(typeMessage("PARIS"));
    pressAccessKey(desktop, "m");
    ASSERT_TRUE(waitUntil([&] { return !playit.enabled(); }));
    ASSERT_TRUE(waitUntil([&] { return playit.enabled(); }));

    std::size_t before = orca->spoken().size();
    app.key("Tab");
    ASSERT_TRUE(waitUntil([&] { return focused(printed); })) << orca->said(before);
    const int entered = orca->waitToSay({"Printed letters and codes"}, before);
    ASSERT_GE(entered, 0) << orca->said(before);
    ASSERT_GE(orca->waitToSay({"P = .--."}, static_cast<std::size_t>(entered)), 0) << orca->said(before);
    for (const auto& [key, line] : {std::pair{"Down", "A = .-"}, {"Down", "R = .-."}, {"Down", "I = .."}, {"Up", "R = .-."}}) {
        const std::size_t from = orca->spoken().size();
        app.key(key);
        const int said = orca->waitToSay({line}, from);
        ASSERT_GE(said, 0) << key << "\n" << orca->said(before);
        EXPECT_EQ(orca->spoken()[static_cast<std::size_t>(said)], line) << "the line alone";
    }
    // On to Play Message, and back.
    before = orca->spoken().size();
    app.key("Tab");
    EXPECT_GE(orca->waitToSay({"Play Message", "button"}, before), 0) << orca->said(before);
    before = orca->spoken().size();
    app.key("shift+Tab");
    EXPECT_GE(orca->waitToSay({"Printed letters and codes"}, before), 0) << orca->said(before);
    ASSERT_TRUE(waitUntil([&] { return focused(printed); }));

    // A play started from there is not read out over its tones: no letter is given away.
    before = orca->spoken().size();
    pressAccessKey(desktop, "m");
    ASSERT_TRUE(waitUntil([&] { return !playit.enabled(); }));
    ASSERT_TRUE(waitUntil([&] { return playit.enabled(); }));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(countSaid(*orca, " = ", before), 0) << orca->said(before);
    EXPECT_EQ(printed.text(), "P = .--.\nA = .-\nR = .-.\nI = ..\nS = ...\n \n");
}

// Back from the answer with the focus on Receive, the verdict is said once: the reader says the
// panel the focus comes into, and the verdict is no loose caption of it.
TEST_F(E2eScreenReader, TheVerdictIsSpokenOnceWithTheFocusOnReceive) {
    const Accessible printed = printedText();
    const Accessible receive = app.control(ATSPI_ROLE_PUSH_BUTTON, "Receive");
    ASSERT_TRUE(tabTo(app, receive, "shift+Tab", 22)) << orca->said();

    const std::size_t before = orca->spoken().size();
    app.key("space");
    const int prompt = orca->waitToSay({"Enter Letter"}, before);
    ASSERT_GE(prompt, 0) << orca->said(before);
    const std::string letter(1, printed.text().front());
    app.type(letter);
    const std::size_t answered = orca->spoken().size();
    app.key("Return");
    ASSERT_GE(orca->waitToSay({"Answer is " + letter}, answered), 0) << orca->said(before);
    ASSERT_GE(orca->waitToSay({"Receive", "button"}, answered), 0) << orca->said(before);
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(countSaid(*orca, "Answer is", answered), 1) << orca->said(before);
    EXPECT_TRUE(focused(receive));

    // Space at once opens the next question; the verdict does not come again meanwhile.
    app.key("space");
    ASSERT_GE(orca->waitToSay({"Enter Letter"}, answered), 0) << orca->said(before);
    EXPECT_EQ(countSaid(*orca, "Answer is", answered), 1) << orca->said(before);
}

TEST_F(E2eScreenReader, TheChooserSaysTheCurrentItemOfAListTabEntersAndTheWholeNameInItsNameBox) {
    for (const char* name : {"app.out", "b.txt", "c.txt", "d.txt", "e.txt"})
        std::ofstream(desktop.dir() / "home" / name) << "x\n";
    std::filesystem::create_directory(desktop.dir() / "home" / "sub");
    pressAccessKey(desktop, "l");
    ASSERT_GE(orca->waitToSay({"File Name:"}), 0) << orca->said();

    // Each list is said, then the item Tab lands on: the first file, picked as it is entered,
    // and the open folder with its level.
    const struct { const char* list; std::vector<std::string> item; } lists[] = {
        {"Files", {"app.out"}},
        {"Directories", {"home"}},
    };
    for (const auto& l : lists) {
        const std::size_t before = orca->spoken().size();
        app.key("Tab");
        const int list = orca->waitToSay({l.list}, before);
        ASSERT_GE(list, 0) << orca->said(before);
        EXPECT_GE(orca->waitToSay(l.item, static_cast<std::size_t>(list) + 1), 0) << orca->said(before);
    }

    // Back in the name box, which now holds the picked name, all of it is read.
    const std::size_t inDirectories = orca->spoken().size();
    app.key("shift+Tab");
    ASSERT_GE(orca->waitToSay({"Files"}, inDirectories), 0) << orca->said(inDirectories);
    std::this_thread::sleep_for(500ms);
    const std::size_t before = orca->spoken().size();
    app.key("shift+Tab");
    const int box = orca->waitToSay({"File Name:"}, before);
    ASSERT_GE(box, 0) << orca->said(before);
    EXPECT_GE(orca->waitToSay({"app.out"}, static_cast<std::size_t>(box) + 1), 0) << orca->said(before);
}

}  // namespace
}  // namespace e2e
