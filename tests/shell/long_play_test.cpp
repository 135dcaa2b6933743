#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <unistd.h>

#include "engine/play_morse.h"
#include "filechooser/get_file_frm.h"
#include "practice/text_file.h"
#include "support/fake_keying_window.h"
#include "support/chooser_answer.h"
#include "shell/print_surface.h"
#include "support/temp_files.h"
#include "support/test_window.h"

namespace {

// Resident size of this process, in kilobytes.
long residentKb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Hours of use in fake time: a file that fills the whole buffer, played at 20 wpm from its first
// character to its last through the real window, paused and continued every minute. Everything
// it plays is heard, the window's printing stays within the window, and memory stays flat.
TEST(LongPlay, AFullFileAtTwentyWpmWithAPauseEveryMinutePlaysToTheEndInFlatMemory) {
    const fakes::TempFiles files;
    const QString path =
        files.write(QStringLiteral("long.txt"), QByteArray("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789\n").repeated(700));
    fakes::TestWindow t;
    fakes::TypedPath answer(path);
    t.button("LoadTextFile")->click();
    const std::u32string text = t.shared().FileText;
    ASSERT_GT(text.size(), 31900u);
    t.speedOption(4)->click();  // 20 wpm

    // What the player alone sounds for this text: the count of notes to hear.
    fakes::FakeKeyingWindow alone;
    alone.values.PlayText = text;
    engine::PlayMorse(alone);
    const std::size_t expectedNotes = alone.fakeVoice.notes.size();

    // Runs at every turn of the window's event pump, as the user's clicks would.
    constexpr platform::Millis kMinute = 60'000;
    platform::Millis nextPause = kMinute;
    int pausedTurns = 0, pauses = 0;
    std::size_t notes = 0, mostLines = 0;
    long rssAfterFirstMinute = 0, rssMost = 0;
    QTimer every;
    QObject::connect(&every, &QTimer::timeout, [&] {
        notes += t.voice->notes.size();
        t.voice->notes.clear();  // the fake's own record, not the program's memory
        mostLines = std::max(mostLines, static_cast<std::size_t>(t.surface()->lines().size()));
        if (t.button("Continue")->isEnabled()) {
            if (++pausedTurns == 3) t.button("Continue")->click();
        } else if (t.button("PauseMessage")->isEnabled() && t.clock.t >= nextPause) {
            if (rssAfterFirstMinute == 0) rssAfterFirstMinute = residentKb();
            rssMost = std::max(rssMost, residentKb());
            nextPause += kMinute;
            pausedTurns = 0;
            ++pauses;
            t.button("PauseMessage")->click();
        }
    });
    every.start(0);
    t.button("PlayTextFile")->click();
    every.stop();
    notes += t.voice->notes.size();

    const double hours = t.clock.t / 3'600'000.0;
    std::printf("played %zu characters in %.2f hours of fake time, %d pauses, resident %ld -> %ld kB at most\n",
                text.size(), hours, pauses, rssAfterFirstMinute, rssMost);
    EXPECT_EQ(notes, expectedNotes);
    EXPECT_GT(hours, 1.0);
    EXPECT_GE(pauses, static_cast<int>(hours * 60) - 2);  // the clock stands still while paused
    EXPECT_EQ(t.label("FileStatus")->text(), practice::kFinishedPlayingTextFile);
    EXPECT_LT(mostLines * t.port().lineHeight(), static_cast<std::size_t>(t.port().outerHeight()));
#ifndef __SANITIZE_ADDRESS__  // AddressSanitizer holds freed memory back on purpose
    EXPECT_LT(rssMost - rssAfterFirstMinute, 8 * 1024) << "resident size grew while playing";
#endif
}

}  // namespace
