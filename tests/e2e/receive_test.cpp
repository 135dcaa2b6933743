/*
 * Plays the receive drill through once: the letter is learnt by decoding the recorded sound, then
 * typed back, and the verdict label must repeat it. The X windows give sizes and positions, the
 * accessibility tree gives controls and texts. The main window's id, taken first, tells the entry
 * window apart from it, and the entry window's own id later shows that it has gone.
 */
#include "harness/fixture.h"
#include "widgets/twips.h"

namespace e2e {
namespace {

class E2eHeardReceiveTest : public EndToEnd {};

TEST_F(E2eHeardReceiveTest, TheLetterHeardAndTypedBackIsJudgedCorrect) {
    oneTake([&] {
        using widgets::twips;
        ASSERT_NO_FATAL_FAILURE(startRecording());
        app.start();
        const TopLevel main = app.mainWindow();
        app.focusMessageBox();
        // The blank in front is part of the name. The label's parent is the panel from which the
        // entry window's position is measured.
        const Accessible heading = app.control(ATSPI_ROLE_LABEL, " Self Test");
        app.key("alt+r");

        // The letter entry window: no title bar, 4140 x 765 twips, over the main window.
        std::optional<TopLevel> entry;
        ASSERT_TRUE(waitUntil([&] {
            for (const TopLevel& t : x.viewable())
                if (t.id != main.id && t.rect.width == twips(4140) && t.rect.height == twips(765)) entry = t;
            return entry.has_value();
        })) << "the letter entry window did not appear";

        const Rect panel = heading.parent().extents();
        EXPECT_EQ(entry->rect.x, panel.x + twips(100));
        EXPECT_EQ(entry->rect.y, panel.y + twips(1500));

        // The letter has been sounded by the time the window opens.
        ASSERT_TRUE(waitUntil([&] { return listen(kUnitMs15Wpm).characters.size() == 1; }))
            << listen(kUnitMs15Wpm).characters.size() << " characters heard";
        const Hearing h = listen(kUnitMs15Wpm);
        const char letter = h.characters.front().character;
        ASSERT_TRUE(letter >= 'A' && letter <= 'Z') << "heard " << h.characters.front().code << ", tones and gaps (ms): " << h.timing();

        app.screenshot("letter-entry-window", united(main.rect, entry->rect));
        // The main window has a text box too, so the one wanted must also have a dialog as its
        // parent.
        const Accessible box = app.application().find([](const Accessible& a) {
            return a.role() == ATSPI_ROLE_TEXT && a.showing() && a.parent().role() == ATSPI_ROLE_DIALOG;
        });
        ASSERT_TRUE(box) << app.application().describe();
        app.click(box.extents());
        app.type(std::string(1, letter));
        // Return must not go out before the letter is in the box, or an empty answer could be
        // judged.
        ASSERT_TRUE(waitUntil([&] { return box.text() == std::string(1, letter); }));
        app.key("Return");

        ASSERT_TRUE(waitUntil([&] { return app.eval().showing(); })) << app.frame().describe();
        EXPECT_EQ(app.eval().name(), std::string("Correct.  Answer is ") + letter);
        EXPECT_TRUE(waitUntil([&] {
            for (const TopLevel& t : x.viewable())
                if (t.id == entry->id) return false;
            return true;
        })) << "the letter entry window stayed";
    });
}

}  // namespace
}  // namespace e2e
