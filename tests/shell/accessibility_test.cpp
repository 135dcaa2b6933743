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
    EXPECT_EQ(surface->child(0), shell::accessible::printedTextInterface(*t.surface()));
    EXPECT_EQ(surface->child(1), shell::accessible::announcementInterface(*t.surface()));
    EXPECT_EQ(surface->child(1)->role(), QAccessible::Notification);
    for (int k = 0; k < surface->childCount(); ++k) {
        QAccessibleInterface* child = surface->child(k);
        ASSERT_NE(child, nullptr) << k;
        EXPECT_EQ(surface->indexOfChild(child), k);
        EXPECT_EQ(child->parent(), surface) << k;
    }
    EXPECT_EQ(surface->child(surface->indexOfChild(iface(t.panel("Panel3D2"))))->object(), t.panel("Panel3D2"));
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
        {t.label("Label5"), t.textBox("Text3")}};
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
