#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "engine/settings.h"
#include "support/test_window.h"

namespace {

using fakes::TestWindow;

// Loads a window over a store holding these values ("Section/1" -> value).
struct Loaded : TestWindow {
    explicit Loaded(const QMap<QString, QString>& stored) : TestWindow(false) {
        settings.values = stored;
        w->Form_Load();
    }
};

// Closes the next modal message box and records its text and title.
struct MessageBoxCatcher {
    QStringList texts;
    QStringList titles;
    void arm() {
        QTimer::singleShot(0, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                titles << box->windowTitle();
                box->accept();
            }
        });
    }
};

TEST(Settings, AnEmptyStoreStartsAtFifteenWpmSixSixSevenHertzBothDisplaysOnAndWritesNothing) {
    Loaded t({});
    EXPECT_TRUE(t.speedOption(3)->isChecked());
    EXPECT_EQ(t.shared().timing, engine::Timing::fromDotLength(19));
    EXPECT_TRUE(t.option("Option667Hz")->isChecked());
    EXPECT_EQ(t.shared().ToneFrequency, 667);
    EXPECT_TRUE(t.item("ShowCodeOn")->isChecked() && !t.item("ShowCodeOff")->isChecked());
    EXPECT_TRUE(t.item("ShowLettersOn")->isChecked() && !t.item("ShowLettersOff")->isChecked());
    EXPECT_TRUE(t.settings.writes.isEmpty());
    EXPECT_FALSE(t.shared().LoadingSettings);
}

TEST(Settings, StoredValuesSelectTheMatchingControls) {
    struct Case { const char* speed; const char* hertz; const char* code; const char* letters;
                  int option; int tone; bool codeOn; bool lettersOn; };
    const Case cases[] = {
        {"67", "333", "ON", "ON", 1, 333, true, true},
        {"33", "1000", "OFF", "ON", 2, 1000, false, true},
        {"019", "667", "on", "OFF", 3, 667, false, false},  // numbers compare as numbers; "on" is not "ON"
        {"13", "0667", "ON", "", 4, 667, true, false},
    };
    for (const auto& c : cases) {
        Loaded t({{"Speed/1", c.speed}, {"Frequency/1", c.hertz}, {"Code/1", c.code}, {"Letters/1", c.letters}});
        EXPECT_EQ(t.options().selectedSpeedOption(), c.option) << c.speed;
        EXPECT_EQ(t.shared().timing.DotLength, engine::kDotLengthOfOption[c.option]) << c.speed;
        EXPECT_EQ(t.shared().ToneFrequency, c.tone) << c.hertz;
        EXPECT_EQ(t.item("ShowCodeOn")->isChecked(), c.codeOn) << c.code;
        EXPECT_EQ(t.item("ShowCodeOff")->isChecked(), !c.codeOn) << c.code;
        EXPECT_EQ(t.item("ShowLettersOn")->isChecked(), c.lettersOn) << c.letters;
        EXPECT_TRUE(t.settings.writes.isEmpty()) << "nothing is written while loading";
        for (const QString& app : t.settings.reads) EXPECT_EQ(app, "Dittley");
    }
}

TEST(Settings, AnUnknownSpeedSelectsNothingAndEverySaveComplainsButWritesTheRest) {
    Loaded t({{"Speed/1", "25"}, {"Frequency/1", "garbage"}});
    EXPECT_EQ(t.options().selectedSpeedOption(), 0);
    EXPECT_EQ(t.shared().timing, engine::kLoadTiming);  // the player keeps option 1's timing
    EXPECT_TRUE(t.option("Option1000Hz")->isChecked());            // the design-time selection stays
    EXPECT_EQ(t.shared().ToneFrequency, 1000);

    MessageBoxCatcher boxes;
    boxes.arm();
    t.item("ShowCodeOff")->trigger();
    EXPECT_EQ(boxes.texts, QStringList{"Developer message:  Bad optionwpm."});
    EXPECT_EQ(boxes.titles, QStringList{"Dittley"});
    EXPECT_EQ(t.settings.writes, (QStringList{"Frequency=1000", "Code=OFF", "Letters=ON"}));
    EXPECT_EQ(t.settings.values["Speed/1"], "25");
}

TEST(Settings, EveryChoiceWritesAllFourSectionsInOrder) {
    Loaded t({});
    t.speedOption(2)->click();
    EXPECT_EQ(t.shared().timing, (engine::Timing{33, 99, 99, 198, 396, 297, 693}));
    EXPECT_EQ(t.settings.writes, (QStringList{"Speed=33", "Frequency=667", "Code=ON", "Letters=ON"}));

    t.settings.writes.clear();
    t.item("ShowCodeOff")->trigger();
    EXPECT_EQ(t.settings.writes, (QStringList{"Speed=33", "Frequency=667", "Code=OFF", "Letters=ON"}));
    EXPECT_TRUE(t.item("ShowCodeOff")->isChecked() && !t.item("ShowCodeOn")->isChecked());

    t.settings.writes.clear();
    t.option("Option333Hz")->click();
    t.item("ShowLettersOff")->trigger();
    t.item("ShowLettersOn")->trigger();  // choosing the checked item again keeps it checked
    EXPECT_EQ(t.settings.writes.mid(8), (QStringList{"Speed=33", "Frequency=333", "Code=OFF", "Letters=ON"}));
    EXPECT_TRUE(t.item("ShowLettersOn")->isChecked() && !t.item("ShowLettersOff")->isChecked());
    EXPECT_EQ(t.shared().ToneFrequency, 333);
}

TEST(Settings, TheIniFileHoldsPlainTextUnderTheApplicationsFolder) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    platform::IniSettingsStore store;
    EXPECT_EQ(store.read("Dittley", "Speed", "1", "19"), "19");
    store.write("Dittley", "Speed", "1", "33");
    store.write("Dittley", "Code", "1", "OFF");
    QFile file(dir.filePath("Dittley/Dittley.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("[Speed]\n1=33")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Code]\n1=OFF")) << text.toStdString();
    EXPECT_EQ(store.read("Dittley", "Speed", "1", "19"), "33");
}

TEST(Settings, AGarbageOrUnreadableFileGivesTheDefaults) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QDir(dir.path()).mkpath("Dittley");
    {
        QFile garbage(dir.filePath("Dittley/Dittley.ini"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        static const char bytes[] = "\x00\xff[[[=\n\x01Speed]]\n=\n";
        garbage.write(bytes, sizeof bytes - 1);
    }
    platform::IniSettingsStore store;
    EXPECT_EQ(store.read("Dittley", "Speed", "1", "19"), "19");

    // A folder where the file should be: nothing can be read or written, and nothing breaks.
    QFile::remove(dir.filePath("Dittley/Dittley.ini"));
    QDir(dir.path()).mkpath("Dittley/Dittley.ini");
    EXPECT_EQ(store.read("Dittley", "Frequency", "1", "667"), "667");
    store.write("Dittley", "Frequency", "1", "333");  // cannot reach the disk; must not fail loudly
    EXPECT_TRUE(QFileInfo(dir.filePath("Dittley/Dittley.ini")).isDir());
}

}  // namespace
