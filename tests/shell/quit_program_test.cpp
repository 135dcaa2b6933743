#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "support/test_window.h"

namespace {

using fakes::TestWindow;

TEST(QuitProgram, ClosesTheVoiceSavesAndEndsOnceWhicheverComesFirst) {
    TestWindow t;
    t.item("Exit_DittleyFrm")->trigger();
    t->close();  // the window's own close after Quit: the sequence does not run again
    EXPECT_EQ(t.voice->closes, 1);
    EXPECT_EQ(t.ends, 1);
    EXPECT_EQ(t.settings.writes, (QStringList{"Speed=19", "Frequency=667", "Code=ON", "Letters=ON"}));

    TestWindow closed;
    closed->close();
    closed.item("Exit_DittleyFrm")->trigger();
    EXPECT_EQ(closed.voice->closes, 1);
    EXPECT_EQ(closed.ends, 1);
    EXPECT_EQ(closed.settings.writes.size(), 4);
}

// The real end of the program, from inside a playback: the process must end at once, with the
// settings on disk. Each case runs in a child process.
enum class Moment { Playing, Paused, Nested };

void quitDuring(Moment moment, bool byClose) {
    auto platform = shell::DittleyFrm::systemPlatform();  // the real settings file and the real end
    fakes::FakeClock clock;
    platform.clock = &clock;
    platform.voice = std::make_unique<fakes::FakeVoice>();
    fakes::FixedLetters letters;
    platform.letters = &letters;
    auto* w = new shell::DittleyFrm(std::move(platform));
    w->Form_Load();
    fakes::control<QRadioButton>(*w, "Optionwpm(2)")->click();  // 10 wpm
    fakes::control<QRadioButton>(*w, "Option333Hz")->click();
    fakes::control<QAction>(*w, "ShowCodeOff")->trigger();
    fakes::control<QPlainTextEdit>(*w, "TxtMessage")->setPlainText(QStringLiteral("PARIS PARIS PARIS"));
    static_cast<practice::MainWindowPort&>(*w).shared().FileText = U"EEE";  // as after a load, so Play File plays
    static_cast<practice::MainWindowPort&>(*w).shared().FileLoaded = 1;
    auto quit = [w, byClose] {
        if (byClose) w->close();
        else fakes::control<QAction>(*w, "Exit_DittleyFrm")->trigger();
    };
    QTimer::singleShot(0, [=] {
        if (moment == Moment::Paused) {
            fakes::control<QPushButton>(*w, "PauseMessage")->click();
            QTimer::singleShot(0, quit);
        } else if (moment == Moment::Nested) {
            QTimer::singleShot(0, quit);
            fakes::control<QPushButton>(*w, "PlayTextFile")->click();  // a second playback nested in the first
        } else {
            quit();
        }
    });
    fakes::control<QPushButton>(*w, "Playit")->click();
    std::exit(3);  // only reached if the quit did not end the program
}

TEST(QuitProgram, EndsAtOnceFromInsideAPlaybackWithTheSettingsOnDisk) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::pair<Moment, bool> cases[] = {
        {Moment::Playing, false}, {Moment::Paused, true}, {Moment::Nested, false}, {Moment::Playing, true}};
    for (const auto& [moment, byClose] : cases) {
        QTemporaryDir dir;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        EXPECT_EXIT(quitDuring(moment, byClose), ::testing::ExitedWithCode(0), "")
            << static_cast<int>(moment) << " close " << byClose;
        QFile ini(dir.filePath("Dittley/Dittley.ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ini.readAll());
        for (const char* expected : {"[Speed]\n1=33", "[Frequency]\n1=333", "[Code]\n1=OFF", "[Letters]\n1=ON"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << text.toStdString();
    }
}

}  // namespace
