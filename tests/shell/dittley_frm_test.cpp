#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "filechooser/get_file_frm.h"
#include "shell/accessible_surface.h"
#include "shell/main_window_ref.h"
#include "shell/print_surface.h"
#include "support/guess_dialog_answer.h"
#include "support/guess_dialog_answer.h"
#include "support/test_window.h"
#include "widgets/twips.h"

namespace {

using fakes::TestWindow;
using widgets::twipsRect;

struct Placed { const char* name; QRect twipsBox; const char* caption; };

QString captionOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    return {};
}

TEST(DittleyFrm, EveryControlStandsWhereDesignedWithItsCaption) {
    TestWindow t;
    const Placed table[] = {
        {"Panel3D2", {1815, 600, 1215, 1980}, ""},
        {"Panel3D3", {3240, 330, 1365, 2310}, ""},
        {"Panel3D1", {4920, 180, 4350, 3990}, ""},
        {"LabPlayCaption", {1995, 2595, 2445, 645}, "Enter or change message in box below.  Then click on \"Play Message\"."},
        {"TxtMessage", {1815, 3285, 2775, 1590}, ""},
        {"Playit", {2385, 4965, 1400, 500}, "Play &Message"},
        {"Panel3D4", {2085, 5505, 2055, 585}, ""},
        {"Panel3D5", {4905, 4260, 4380, 2160}, ""},
        {"Label3", {150, 0, 705, 240}, "SPEED"},
        {"Optionwpm(1)", {0, 390, 1125, 270}, "  &5 wpm"},
        {"Optionwpm(2)", {0, 750, 1125, 270}, "1&0 wpm"},
        {"Optionwpm(3)", {0, 1140, 1125, 270}, "1&5 wpm"},
        {"Optionwpm(4)", {0, 1530, 1125, 270}, "&20 wpm"},
        {"Label7", {75, 0, 1260, 210}, "OSCILLATOR "},
        {"Label2", {75, 270, 1275, 225}, "FREQUENCY"},
        {"Option333Hz", {0, 660, 1380, 360}, "&333 Hertz"},
        {"Option667Hz", {0, 1140, 1380, 360}, "&667 Hertz"},
        {"Option1000Hz", {0, 1605, 1380, 360}, "&1000 Hertz"},
        {"Label8", {1080, 255, 2295, 240}, "TEXT FILE OPERATIONS"},
        {"Label4", {420, 600, 1110, 210}, "Play Status:"},
        {"FileStatus", {1635, 600, 2415, 210}, "No file loaded to play"},
        {"LoadLabel", {420, 915, 1155, 210}, "File Loaded:"},
        {"FilePath", {420, 1155, 3720, 300}, "None"},
        {"Label5", {420, 1500, 1635, 210}, "File Display"},
        {"Text3", {375, 1740, 3525, 1320}, ""},
        {"LoadTextFile", {390, 3210, 1150, 500}, "&Load File"},
        {"PlayTextFile", {1635, 3210, 1150, 500}, "Play &File"},
        {"ViewTextFile", {2895, 3210, 1150, 500}, "&View File"},
        {"PauseMessage", {10, 10, 1000, 260}, "&Pause"},
        {"Continue", {1030, 10, 1000, 260}, "&Continue"},
        {"Stop", {15, 270, 2030, 260}, "&Stop"},
        {"Label1", {1740, 105, 930, 240}, " Self Test"},
        {"TestSend", {840, 495, 1215, 300}, "S&end"},
        {"TestRcv", {2280, 495, 1215, 300}, "&Receive"},
        {"Eval", {100, 1710, 4170, 300}, ""},
    };
    for (const auto& p : table) {
        auto* w = t->findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        const QRect& b = p.twipsBox;
        EXPECT_EQ(w->geometry(), twipsRect(b.x(), b.y(), b.width(), b.height())) << p.name;
        EXPECT_EQ(captionOf(w), QString::fromUtf8(p.caption)) << p.name;
    }
    // The strip left of the speed panel is free for the printed column: only the lines' own
    // stand-in for a screen reader lies there, on them.
    for (QWidget* child : t.surface()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == t.surface()->page()) continue;
        EXPECT_GE(child->x(), widgets::twips(1815)) << child->objectName().toStdString();
    }
}

TEST(DittleyFrm, OpensCentredWithTheDesignedClientAreaTitleAndColours) {
    TestWindow t;
    EXPECT_EQ(t->windowTitle(), "Dittley");
    EXPECT_EQ(t.surface()->size(), QSize(640, 431));
    const QRect screen = t->screen()->geometry();
    const QRect frame = t->frameGeometry();
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
    EXPECT_EQ(t.surface()->palette().color(QPalette::Window), QColor(0, 255, 255));
    EXPECT_EQ(t.panel("Panel3D1")->palette().color(QPalette::Window), QColor(128, 128, 128));
    EXPECT_EQ(t.panel("Panel3D5")->palette().color(QPalette::Window), QColor(192, 0, 0));
    EXPECT_EQ(t.label("Label1")->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(t.button("TestRcv")->palette().color(QPalette::Button), QColor(192, 192, 192));
    // "The window system colour" is the working-area background (Base), as the banner's is,
    // not the grey of the Window role.
    EXPECT_EQ(t.button("TestSend")->palette().color(QPalette::Button), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(t.textBox("TxtMessage")->palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_TRUE(t.label("LoadLabel")->font().underline());
    EXPECT_TRUE(t.button("Playit")->font().bold());
    EXPECT_DOUBLE_EQ(t.button("Playit")->font().pointSizeF(), 8.25);
    EXPECT_DOUBLE_EQ(t.label("Eval")->font().pointSizeF(), 9.75);
    EXPECT_TRUE(t.label("Eval")->font().fixedPitch() || QFontInfo(t.label("Eval")->font()).fixedPitch());
    EXPECT_EQ(shell::MainWindowRef, t.w.get());
}

TEST(DittleyFrm, AfterPlayMessageIsClickedTheNextMessageCanBeTypedAtOnce) {
    TestWindow t;
    t->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.w.get()));
    QTest::keyClicks(t.textBox("TxtMessage"), "E");
    QTest::mouseClick(t.button("Playit"), Qt::LeftButton);  // the press gives the button the focus
    ASSERT_TRUE(t.button("Playit")->isEnabled());
    EXPECT_FALSE(t.voice->notes.empty());
    ASSERT_EQ(QApplication::focusWidget(), t.textBox("TxtMessage"));
    QTest::keyClicks(QApplication::focusWidget(), "T");
    EXPECT_EQ(t.textBox("TxtMessage")->toPlainText(), "ET");
}

TEST(DittleyFrm, AsCreatedOnlyTheThousandHertzOptionIsSelected) {
    TestWindow t(false);
    EXPECT_TRUE(t.option("Option1000Hz")->isChecked());
    EXPECT_EQ(t.options().selectedSpeedOption(), 0);
    for (const char* item : {"ShowCodeOn", "ShowCodeOff", "ShowLettersOn", "ShowLettersOff"})
        EXPECT_FALSE(t.item(item)->isChecked()) << item;
    EXPECT_EQ(t.shared().codeTable.lookup(U'E'), "");  // built by the load, not before
}

TEST(DittleyFrm, RightAfterStartTheControlsAreInTheirIdleStates) {
    TestWindow t;
    EXPECT_FALSE(t.button("PauseMessage")->isEnabled());
    EXPECT_FALSE(t.button("Continue")->isEnabled());
    EXPECT_TRUE(t.button("Playit")->isEnabled());
    EXPECT_TRUE(t.button("Stop")->isEnabled());
    EXPECT_FALSE(t.label("Eval")->isVisible());
    EXPECT_EQ(t.label("Eval")->text(), "");
    EXPECT_EQ(t.label("FilePath")->text(), "None");
    EXPECT_EQ(t.label("FileStatus")->text(), "No file loaded to play");
    EXPECT_EQ(t.textBox("Text3")->toPlainText(), "");
    EXPECT_EQ(t.textBox("TxtMessage")->toPlainText(), "");
    EXPECT_TRUE(t->isVisible());
    EXPECT_FALSE(t.shared().LoadingSettings);
    t->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.w.get()));
    EXPECT_EQ(QApplication::focusWidget(), t.textBox("TxtMessage"));
    EXPECT_EQ(t.shared().codeTable.lookup(U'E'), ".");
    EXPECT_TRUE(t.voice->opened);
}

TEST(DittleyFrm, TabVisitsTheControlsInTheDesignedOrder) {
    TestWindow t;
    const QStringList expected = {"Optionwpm(1)", "Optionwpm(2)", "Optionwpm(3)", "Optionwpm(4)", "Option333Hz",
                                  "Option667Hz",  "Option1000Hz", "TxtMessage",   "Playit",       "Text3",
                                  "LoadTextFile", "PlayTextFile", "ViewTextFile", "PauseMessage", "Continue",
                                  "Stop",         "TestSend",     "TestRcv"};
    QStringList chain;
    QWidget* w = t.speedOption(1);
    do {
        if (w->focusPolicy() & Qt::TabFocus) chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != t.speedOption(1) && chain.size() < 40);
    EXPECT_EQ(chain, expected);
}

TEST(DittleyFrm, MenuTreeAsDesigned) {
    TestWindow t(false);
    QStringList bar;
    for (QAction* a : t->menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&Quit", "&Settings", "&Help"}));
    EXPECT_EQ(t.item("Exit_DittleyFrm")->menu(), nullptr);
    auto texts = [](QMenu* m) {
        QStringList l;
        for (QAction* a : m->actions()) l << a->text();
        return l;
    };
    EXPECT_EQ(texts(t.menu("Settings")), (QStringList{"&Show Code", "&Show Letters"}));
    EXPECT_EQ(texts(t.menu("ShowCode")), (QStringList{"Yes", "No"}));
    EXPECT_EQ(texts(t.menu("ShowLetters")), (QStringList{"Yes", "No"}));
    EXPECT_EQ(texts(t.menu("Get_Help")), (QStringList{"&Contents", "&About Dittley..."}));
    for (QMenu* m : {t.menu("Settings"), t.menu("ShowCode"), t.menu("ShowLetters"), t.menu("Get_Help")})
        for (QAction* a : m->actions()) {
            EXPECT_TRUE(a->shortcut().isEmpty());
            EXPECT_FALSE(a->isSeparator());
            EXPECT_TRUE(a->isEnabled());
        }
}

class AccessKeys : public ::testing::Test {
protected:
    void SetUp() override {
        t->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(t.w.get()));
    }
    TestWindow t;
};

TEST_F(AccessKeys, UniqueLettersPressTheirButtons) {
    const std::pair<Qt::Key, QAbstractButton*> keys[] = {
        {Qt::Key_R, t.button("TestRcv")},
        {Qt::Key_E, t.button("TestSend")},
        {Qt::Key_C, t.button("Continue")},
        {Qt::Key_M, t.button("Playit")},
        {Qt::Key_V, t.button("ViewTextFile")},  // before L: a load toggles the caption away from "&View File"
        {Qt::Key_L, t.button("LoadTextFile")},
        {Qt::Key_F, t.button("PlayTextFile")},
        {Qt::Key_3, t.option("Option333Hz")},
        {Qt::Key_6, t.option("Option667Hz")},
        {Qt::Key_1, t.option("Option1000Hz")},
        {Qt::Key_0, t.speedOption(2)},
        {Qt::Key_2, t.speedOption(4)},
        {Qt::Key_P, t.button("PauseMessage")}};
    t.button("Continue")->setEnabled(true);
    t.button("PauseMessage")->setEnabled(true);
    // Receive and Send ask a question: confirm it, or the modal dialog would wait for ever.
    fakes::GuessDialogAnswer confirm([](practice::GetGuessFrm& d) { d.OK->click(); });
    // Load File opens the file chooser: cancel it.
    auto cancel = [](filechooser::GetFileFrm& d) { d.Command2->click(); };
    fakes::DialogAnswer<filechooser::GetFileFrm> cancelChooser(cancel, cancel);
    for (const auto& [key, target] : keys) {
        QSignalSpy clicked(target, &QAbstractButton::clicked);
        // After a question the main window takes the focus back once it is active again.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return QApplication::activeWindow() == t.w.get() && QApplication::focusWidget() != nullptr;
        }));
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        // At once: no 100 ms animated press between the key and what it starts.
        EXPECT_EQ(clicked.count(), 1) << target->objectName().toStdString();
    }
}

TEST_F(AccessKeys, FiveIsSharedByTwoSpeedsAndOnlyMovesTheFocus) {
    const int before = t.options().selectedSpeedOption();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::AltModifier);
    QWidget* first = QApplication::focusWidget();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::AltModifier);
    QWidget* second = QApplication::focusWidget();
    EXPECT_EQ(QSet<QWidget*>({first, second}), QSet<QWidget*>({t.speedOption(1), t.speedOption(3)}));
    EXPECT_EQ(t.options().selectedSpeedOption(), before);
}

TEST_F(AccessKeys, AltSStopsARunningPlaybackAndOpensSettingsWhenIdle) {
    t.button("Playit")->setEnabled(false);  // as while the player runs
    t.button("PauseMessage")->setEnabled(true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(t.button("Playit")->isEnabled());  // at once: no animated click in between
    EXPECT_FALSE(t.button("PauseMessage")->isEnabled());
    EXPECT_EQ(t->menuBar()->activeAction(), nullptr);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(t->menuBar()->activeAction(), t.menu("Settings")->menuAction());
}

TEST_F(AccessKeys, AltHHidesAShownFileAndOtherwiseLeavesHToTheHelpMenu) {
    t.button("ViewTextFile")->setText("&Hide File");  // as while a file is shown
    int hides = 0;
    QObject::connect(t.button("ViewTextFile"), &QAbstractButton::clicked, [&] { ++hides; });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(t->menuBar()->activeAction(), nullptr);
}

TEST(DittleyFrm, PrintedLinesStartAtTheTopLeftAndClearWhenThePlayerAsks) {
    TestWindow t;
    t.port().printLine("E = .");
    t.port().printLine(" ");
    EXPECT_EQ(t.surface()->lines(), (QStringList{"E = .", " "}));
    EXPECT_EQ(t.port().printY(), 2 * t.port().lineHeight());
    EXPECT_GT(t.port().lineHeight(), 10);
    EXPECT_GE(t.port().outerHeight(), 431 + 1);
    t.port().clearPrint();
    EXPECT_EQ(t.port().printY(), 0);
}

TEST(DittleyFrm, APrintedLineIsPaintedBeforeThePlayerGoesOn) {
    // The player hands the window its events only after a note's wait: a line left for the event
    // loop to paint would show up late, most of a second at 5 wpm.
    TestWindow t;
    t->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.w.get()));
    struct Paints : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } paints;
    t.surface()->installEventFilter(&paints);
    t.port().clearPrint();
    EXPECT_TRUE(paints.region.contains(QPoint(0, 0)));
    paints.region = {};
    t.port().printLine("E = .");
    t.port().printLine("T = -");
    EXPECT_TRUE(paints.region.contains(QPoint(1, 1)));
    EXPECT_TRUE(paints.region.contains(QPoint(1, t.port().lineHeight() + 1)));
    EXPECT_FALSE(paints.region.contains(QPoint(1, 2 * t.port().lineHeight() + 1)));
}

TEST(DittleyFrm, APartOfThePrintedPageRepaintedAloneLooksAsInTheWholePage) {
    // A repaint draws only the lines its rectangle crosses: each part must come out as the same
    // part of the whole page, with no line left out or drawn at another line's place.
    shell::PrintSurface surface;
    surface.resize(300, 200);
    for (const char* line : {"E = .", "T = -", "M = --", "S = ..."}) surface.printLine(line);
    const int h = surface.lineHeight();
    const QImage whole = surface.grab().toImage();
    for (const QRect part : {QRect(0, h, 300, h), QRect(0, h + h / 2, 300, 2 * h), QRect(10, 0, 50, 4 * h + 5)}) {
        const QImage alone = surface.grab(part).toImage();
        EXPECT_EQ(alone, whole.copy(part)) << part.y() << "+" << part.height();
        int dark = 0;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x) dark += qGray(alone.pixel(x, y)) < 128;
        EXPECT_GT(dark, 0) << "nothing drawn at " << part.y();
    }
}

}  // namespace
