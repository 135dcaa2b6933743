// What a screen reader is given of the windows beyond Qt's own: the printed lines as a text, the
// panels as named groups, captions tied to their values, option groups entered at their
// selection, and the letter entry dialog named and labelled.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "filechooser/get_file_frm.h"
#include "filechooser/list_widgets.h"
#include "shell/help/help_browser.h"
#include "practice/get_guess_frm.h"
#include "shell/accessible_surface.h"
#include "shell/print_surface.h"
#include "support/test_window.h"

namespace {

using fakes::TestWindow;

QAccessibleInterface* iface(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

TEST(PrintedText, HoldsThePrintedLinesLineByLineUntilThePrintIsCleared) {
    TestWindow t;
    t->show();
    t.port().printLine(QStringLiteral("P = .--."));
    t.port().printLine(QStringLiteral("A = .-"));
    t.port().printLine(QStringLiteral(" "));
    QAccessibleInterface* printed = shell::accessible::printedTextInterface(*t.surface());
    ASSERT_NE(printed, nullptr);
    QAccessibleTextInterface* text = printed->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(printed->text(QAccessible::Name), shell::accessible::kPrintedTextName);
    EXPECT_EQ(printed->role(), QAccessible::EditableText);
    EXPECT_TRUE(printed->state().readOnly);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("P = .--.\nA = .-\n \n"));

    // A review key reads by lines: the second one alone, where it is drawn.
    const int a = static_cast<int>(QStringLiteral("P = .--.\n").size());
    int start = -1, end = -1;
    EXPECT_EQ(text->textAtOffset(a + 2, QAccessible::LineBoundary, &start, &end).trimmed(), QStringLiteral("A = .-"));
    EXPECT_EQ(start, a);
    const QPoint origin = t.surface()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(text->characterRect(a).topLeft(), origin + QPoint(0, t.port().lineHeight()));
    EXPECT_GT(text->characterRect(a + 1).left(), origin.x());
    EXPECT_EQ(text->offsetAtPoint(text->characterRect(a + 4).center()), a + 4);

    t.port().clearPrint();
    EXPECT_EQ(text->characterCount(), 0);
    EXPECT_EQ(text->text(0, -1), QString());
}

// A screen reader walks the tree both ways; an index that does not lead back loses it.
TEST(PrintedText, TheSurfacesChildrenAreFoundAgainByTheirIndexes) {
    TestWindow t;
    QAccessibleInterface* surface = iface(t.surface());
    ASSERT_NE(surface, nullptr);
    ASSERT_GE(surface->childCount(), 2 + 8);
    QAccessibleInterface* printed = shell::accessible::printedTextInterface(*t.surface());
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->object(), t.surface()->page());
    EXPECT_EQ(surface->child(0), shell::accessible::announcementInterface(*t.surface()));
    EXPECT_EQ(surface->child(0)->role(), QAccessible::Notification);
    EXPECT_EQ(surface->child(1), printed);
    for (int k = 0; k < surface->childCount(); ++k) {
        QAccessibleInterface* child = surface->child(k);
        ASSERT_NE(child, nullptr) << k;
        EXPECT_EQ(surface->indexOfChild(child), k);
        EXPECT_EQ(child->parent(), surface) << k;
    }
    EXPECT_EQ(surface->child(surface->indexOfChild(iface(t.panel("Panel3D2"))))->object(), t.panel("Panel3D2"));
}

// Painting and the places a screen reader is given come from the same lines: the accessible
// text lies where the lines are drawn, and each line's ink lies within its rectangle.
TEST(PrintedText, LiesWhereTheLinesAreDrawn) {
    shell::PrintSurface surface;
    surface.resize(300, 200);
    const QStringList lines = {"E = .", "M = --", " ", "0 = -----"};
    for (const QString& line : lines) surface.printLine(line);
    QAccessibleInterface* printed = shell::accessible::printedTextInterface(surface);
    ASSERT_NE(printed, nullptr);
    QRect all;
    for (int k = 0; k < lines.size(); ++k) all |= surface.lineRect(k);
    EXPECT_EQ(printed->rect(), QRect(surface.mapToGlobal(all.topLeft()), all.size()));

    const QImage page = surface.grab().toImage();
    QRect ink;
    for (int k = 0; k < lines.size(); ++k) {
        QRect inkOfLine;
        for (int y = k * surface.lineHeight(); y < (k + 1) * surface.lineHeight(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) inkOfLine |= QRect(x, y, 1, 1);
        if (lines[k].trimmed().isEmpty()) continue;
        ASSERT_FALSE(inkOfLine.isNull()) << k;
        EXPECT_TRUE(surface.lineRect(k).adjusted(-1, 0, 1, 0).contains(inkOfLine)) << k;
        ink |= inkOfLine;
    }
    // The last line's last character, where the reader is told it is.
    QAccessibleTextInterface* text = printed->textInterface();
    const int lastDash = text->characterCount() - 2;
    const QRect dash = text->characterRect(lastDash);
    EXPECT_EQ(text->offsetAtPoint(dash.center()), lastDash);
    const int inkEnd = surface.mapToGlobal(QPoint(ink.right(), 0)).x();
    EXPECT_TRUE(inkEnd >= dash.left() && inkEnd <= dash.right()) << inkEnd << " against " << dash.left() << ".." << dash.right();
}

// While a screen reader listens, the printed lines are a stop of the Tab order after the message
// box, and the arrow keys move a caret through them line by line; without one nothing changes.
class PrintedPageTab : public ::testing::Test {
protected:
    void SetUp() override {
        t->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(t.w.get()));
        for (const char* line : {"P = .--.", "A = .-", "R = .-.", " "}) t.port().printLine(QString::fromLatin1(line));
    }
    void TearDown() override { QAccessible::setActive(false); }
    QWidget* after(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        return QApplication::focusWidget();
    }
    QAccessibleInterface* printed() { return shell::accessible::printedTextInterface(*t.surface()); }
    // The line the caret is on, as a reader says it.
    QString caretLine() {
        QAccessibleTextInterface* text = printed()->textInterface();
        int start = -1, end = -1;
        return text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed();
    }
    TestWindow t;
};

TEST_F(PrintedPageTab, TabStopsAtThePrintedLinesOnlyWhileAScreenReaderListens) {
    QWidget* page = t.surface()->page();
    const auto tabFromMessageBox = [&] {
        t.textBox("TxtMessage")->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return t.textBox("TxtMessage")->hasFocus(); }));
        return after(Qt::Key_Tab);
    };
    EXPECT_EQ(tabFromMessageBox(), t.button("Playit"));
    EXPECT_FALSE(printed()->state().focusable);

    QAccessible::setActive(true);
    EXPECT_EQ(tabFromMessageBox(), page);
    EXPECT_TRUE(printed()->state().focused);
    EXPECT_FALSE(printed()->state().invisible);
    EXPECT_EQ(caretLine(), QStringLiteral("P = .--."));
    EXPECT_EQ(after(Qt::Key_Tab), t.button("Playit"));
    EXPECT_EQ(after(Qt::Key_Backtab), page);
    EXPECT_EQ(after(Qt::Key_Backtab), t.textBox("TxtMessage"));

    // The reader goes: the designed order again, from the page too.
    page->setFocus();
    QAccessible::setActive(false);
    EXPECT_FALSE(page->hasFocus());
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(tabFromMessageBox(), t.button("Playit"));
}

TEST_F(PrintedPageTab, TheArrowKeysReadTheLinesOneByOne) {
    QAccessible::setActive(true);
    t.surface()->page()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.surface()->page()->hasFocus(); }));
    QAccessibleTextInterface* text = printed()->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->cursorPosition(), 0);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* line;
        int column;
    };
    const Step steps[] = {
        {Qt::Key_Up, Qt::NoModifier, "P = .--.", 0},         // nothing above the first line
        {Qt::Key_End, Qt::NoModifier, "P = .--.", 8},
        {Qt::Key_Down, Qt::NoModifier, "A = .-", 6},          // the column as far as the line goes
        {Qt::Key_Down, Qt::NoModifier, "R = .-.", 6},
        {Qt::Key_Down, Qt::NoModifier, "", 1},                 // the blank of the closing word space
        {Qt::Key_Down, Qt::NoModifier, "", 1},                 // and nothing past it
        {Qt::Key_Home, Qt::ControlModifier, "P = .--.", 0},
        {Qt::Key_Right, Qt::NoModifier, "P = .--.", 1},
        {Qt::Key_PageDown, Qt::NoModifier, "", 1},
        {Qt::Key_Left, Qt::NoModifier, "", 0},
        {Qt::Key_Left, Qt::NoModifier, "R = .-.", 7},          // over the line end
        {Qt::Key_Home, Qt::NoModifier, "R = .-.", 0},
    };
    for (const Step& s : steps) {
        QTest::keyClick(t.surface()->page(), s.key, s.modifiers);
        int start = -1, end = -1;
        text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end);
        EXPECT_EQ(caretLine(), QString::fromLatin1(s.line)) << s.key;
        EXPECT_EQ(text->cursorPosition() - start, s.column) << s.key;
    }
    // The next play starts from a clear page, and so does the caret.
    t.port().clearPrint();
    EXPECT_EQ(text->cursorPosition(), 0);
    t.port().printLine(QStringLiteral("E = ."));
    QTest::keyClick(t.surface()->page(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(text->cursorPosition(), 5);
}

TEST(MainWindowGroups, EachPanelIsAGroupNamedByItsCaption) {
    TestWindow t;
    const std::pair<QWidget*, const char*> panels[] = {{t.panel("Panel3D2"), "SPEED"},
                                                       {t.panel("Panel3D3"), "OSCILLATOR FREQUENCY"},
                                                       {t.panel("Panel3D1"), "TEXT FILE OPERATIONS"},
                                                       {t.panel("Panel3D5"), "Self Test"}};
    for (const auto& [panel, name] : panels) {
        EXPECT_EQ(iface(panel)->role(), QAccessible::Grouping) << name;
        EXPECT_EQ(iface(panel)->text(QAccessible::Name), QString::fromLatin1(name));
    }
}

TEST(MainWindowGroups, EachCaptionLabelIsTheLabelOfItsValue) {
    TestWindow t;
    const std::pair<QLabel*, QWidget*> pairs[] = {
        {t.label("Label4"), t.label("FileStatus")},
        {t.label("LoadLabel"), t.label("FilePath")},
        {t.label("Label5"), t.textBox("Text3")},
        // The verdict too: a loose caption is said each time the focus comes into its panel.
        {t.label("Label1"), t.label("Eval")}};
    for (const auto& [caption, value] : pairs) {
        bool labelled = false;
        for (const auto& [other, relation] : iface(value)->relations(QAccessible::Label))
            labelled = labelled || other->object() == caption;
        EXPECT_TRUE(labelled) << caption->text().toStdString();
    }
}

class OptionGroupTab : public ::testing::Test {
protected:
    void SetUp() override {
        t->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(t.w.get()));
        t.speedOption(2)->setChecked(true);
        t.option("Option333Hz")->setChecked(true);
        t.textBox("TxtMessage")->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.textBox("TxtMessage")->hasFocus(); }));
    }
    QWidget* after(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        return QApplication::focusWidget();
    }
    TestWindow t;
};

TEST_F(OptionGroupTab, TabEntersEachGroupAtItsSelectedOptionAndLeavesItAtOnce) {
    EXPECT_EQ(after(Qt::Key_Backtab), t.option("Option333Hz"));
    EXPECT_EQ(after(Qt::Key_Backtab), t.speedOption(2));
    EXPECT_EQ(after(Qt::Key_Tab), t.option("Option333Hz"));
    EXPECT_EQ(after(Qt::Key_Tab), t.textBox("TxtMessage"));
    // Tab in the message box still leaves it; the rest of the order is as before.
    EXPECT_EQ(after(Qt::Key_Tab), t.button("Playit"));
    // From the last control round to the first group: its selection, not its first option.
    t.button("TestRcv")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(after(Qt::Key_Tab), t.speedOption(2));
}

TEST_F(OptionGroupTab, ArrowsStillMoveAndSelectWithinAGroup) {
    after(Qt::Key_Backtab);
    after(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), t.speedOption(2));
    EXPECT_EQ(after(Qt::Key_Down), t.speedOption(3));
    EXPECT_TRUE(t.speedOption(3)->isChecked());
    EXPECT_EQ(t.options().selectedSpeedOption(), 3);
}

TEST(GetGuessFrm, IsNamedByItsPurposeAndItsEntryIsLabelledByThePrompt) {
    QString guess;
    practice::GetGuessFrm dialog(nullptr, nullptr, guess);
    dialog.Label->setText(QStringLiteral("Enter code for T"));
    EXPECT_EQ(iface(&dialog)->text(QAccessible::Name), practice::kGuessDialogName);
    QString label;
    for (const auto& [other, relation] : iface(dialog.Text1)->relations(QAccessible::Label))
        label = other->text(QAccessible::Name);
    EXPECT_EQ(label, QStringLiteral("Enter code for T"));
}

}  // namespace

namespace {

TEST(HelpBrowser, ReadsByLinesWithTheirEndsAndFollowsALinkWithTheCaret) {
    shell::HelpBrowser page;
    page.resize(400, 300);
    page.setHtml(QStringLiteral("<p><a href=\"#two\">Go to two</a></p><p>one</p>"
                                "<p style=\"margin-top:600px\"><a name=\"two\"></a>two</p>"));
    page.show();
    QAccessibleInterface* help = iface(&page);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->role(), QAccessible::EditableText);
    EXPECT_TRUE(help->state().readOnly);
    QAccessibleTextInterface* text = help->textInterface();
    ASSERT_NE(text, nullptr);
    // A line runs to the start of the next: a screen reader drops its last character as its end.
    int start = -1, end = -1;
    EXPECT_EQ(text->textAtOffset(10, QAccessible::LineBoundary, &start, &end), QStringLiteral("one\n"));
    EXPECT_EQ(start, 10);
    EXPECT_EQ(text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end), QStringLiteral("one\n"));
    // One run of attributes over all of it, or a reader cuts its lines at the runs.
    EXPECT_EQ(text->attributes(12, &start, &end), QString());
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, text->characterCount());

    // Down moves the caret that the reader follows.
    page.setFocus();
    QTest::keyClick(&page, Qt::Key_Down);
    EXPECT_EQ(text->cursorPosition(), 10);
    // The link within the page (Shift+Tab selects it, Enter follows it) takes the caret to the
    // line it leads to, and the view with it.
    QTest::keyClick(&page, Qt::Key_Backtab);
    ASSERT_EQ(page.textCursor().selectedText(), QStringLiteral("Go to two"));
    QTest::keyClick(&page, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(text->cursorPosition(), 14);
    EXPECT_GT(page.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(page.viewport()->rect().contains(text->characterRect(14).center() - page.viewport()->mapToGlobal(QPoint(0, 0))));
}

}  // namespace

namespace {

// A screen reader takes a closed drop-down list's value from a text of the list itself.
TEST(ChooserForScreenReaders, DropDownListsOfferTheirValueAsTextAndListsAreNamed) {
    filechooser::GetFileFrm chooser;
    chooser.FileTypes->addItem(QStringLiteral("Text Files (*.txt)"));
    for (QComboBox* box : {static_cast<QComboBox*>(chooser.Drive1), static_cast<QComboBox*>(chooser.FileTypes)}) {
        ASSERT_GT(box->count(), 0);
        box->setCurrentIndex(box->count() - 1);
        QAccessibleInterface* list = iface(box);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->role(), QAccessible::ComboBox);
        QAccessibleTextInterface* text = list->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()), box->currentText());
        // The list that drops down is still its child, and leads back to it.
        ASSERT_EQ(list->childCount(), 1);
        EXPECT_EQ(list->child(0)->object(), box->view());
        EXPECT_EQ(list->indexOfChild(list->child(0)), 0);
        EXPECT_TRUE(list->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    }
    EXPECT_EQ(iface(chooser.Dir1)->text(QAccessible::Name), QStringLiteral("Directories"));
    EXPECT_EQ(iface(chooser.File1)->text(QAccessible::Name), QStringLiteral("Files"));
}

// Folder depth is said as a level, not as the blanks that draw it.
TEST(ChooserForScreenReaders, FoldersAreNamedWithoutTheirIndentAndSayTheirLevel) {
    filechooser::GetFileFrm chooser;
    ASSERT_GT(chooser.Dir1->count(), 1);
    for (int row = 0; row < chooser.Dir1->count(); ++row) {
        const QListWidgetItem* item = chooser.Dir1->item(row);
        const QString shown = item->text();
        const int indent = static_cast<int>(shown.size() - QString(shown).remove(QRegularExpression(QStringLiteral("^ +"))).size());
        EXPECT_EQ(item->data(Qt::AccessibleTextRole).toString(), shown.mid(indent)) << row;
        EXPECT_EQ(item->data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("level %1").arg(indent / 2 + 1)) << row;
    }
}

}  // namespace
