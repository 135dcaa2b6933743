#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <algorithm>
#include <functional>
#include <vector>

#include <chrono>
#include <thread>

#include "filechooser/folder_reads.h"
#include "filechooser/get_file_frm.h"
#include "widgets/twips.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using filechooser::chooseFile;
using filechooser::currentDialog;
using filechooser::GetFileFrm;
using widgets::twipsRect;

TEST(GetFileFrmLayout, GeometryCaptionsAndTabOrderAsDesigned) {
    GetFileFrm d;
    EXPECT_EQ(d.windowTitle(), "Select a File");
    EXPECT_EQ(d.size(), QSize(widgets::twips(6975), widgets::twips(3390)));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(d.font().bold());
    EXPECT_DOUBLE_EQ(d.font().pointSizeF(), 8.25);
    EXPECT_EQ(QFontInfo(d.font()).family(), "Liberation Sans");
    // The system window-background colour: the working-area background (Base), not dialog grey.
    EXPECT_TRUE(d.autoFillBackground());
    EXPECT_EQ(d.palette().color(QPalette::Window), QGuiApplication::palette().color(QPalette::Base));

    const struct { QWidget* w; QString caption; QRect rect; } controls[] = {
        {d.Label2, "File &Name:", twipsRect(240, 240, 915, 195)},
        {d.Text1, "", twipsRect(240, 480, 2415, 315)},
        {d.File1, "", twipsRect(240, 960, 2415, 1590)},
        {d.Label3, "List Files of &Type:", twipsRect(240, 2640, 1935, 255)},
        {d.FileTypes, "", twipsRect(240, 2880, 2415, 300)},
        {d.Label4, "&Directories:", twipsRect(3000, 240, 990, 195)},
        {d.Label1, "", twipsRect(3000, 600, 75, 195)},
        {d.Dir1, "", twipsRect(3000, 960, 2265, 1605)},
        {d.Label5, "Dri&ves:", twipsRect(3000, 2640, 615, 195)},
        {d.Drive1, "", twipsRect(3000, 2880, 2295, 315)},
        {d.Command1, "OK", twipsRect(5520, 240, 1215, 375)},
        {d.Command2, "Cancel", twipsRect(5520, 720, 1215, 375)},
        {d.FullPath, "", twipsRect(5520, 1560, 1215, 375)},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.w->geometry(), c.rect) << c.w->metaObject()->className() << " " << c.caption.toStdString();
        if (auto* label = qobject_cast<QLabel*>(c.w)) {
            EXPECT_EQ(label->text(), c.caption);
            // Each caption fits the designed box.
            if (!c.caption.isEmpty()) {
                EXPECT_LE(label->sizeHint().width(), c.rect.width()) << c.caption.toStdString();
            }
        }
        if (auto* button = qobject_cast<QPushButton*>(c.w)) {
            EXPECT_EQ(button->text(), c.caption);
        }
    }
    EXPECT_TRUE(d.Command1->isDefault());
    EXPECT_FALSE(d.Command2->isDefault());
    EXPECT_TRUE(d.FullPath->isHidden());
    EXPECT_EQ(d.FullPath->text(), "");

    std::vector<QWidget*> chain;
    QWidget* w = d.Text1;
    do {
        if (w->parentWidget() == &d && (w->focusPolicy() & Qt::TabFocus) && !w->isHidden()) chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != d.Text1);
    const std::vector<QWidget*> expected{d.Text1, d.File1, d.Dir1, d.Drive1, d.Command1, d.Command2, d.FileTypes};
    EXPECT_EQ(chain, expected);
}

// The program-wide dialog over a temporary folder that is the current folder.
class ChooseFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A short folder, so that the folder label shows it whole.
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_LE(QDir::tempPath().size(), 8) << "the temporary folder's path is too long for these tests";
        root = QDir::toNativeSeparators(QDir(m_tmp.path()).canonicalPath());
        QDir(root).mkpath("docs");
        QDir(root).mkpath("sub");
        QDir(root).mkpath("sub/a-rather-long-folder-name-for-the-label");
        for (const char* name : {"a.txt", "docs/c.txt"}) {
            QFile f(QDir(root).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        m_oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(root));
    }
    void TearDown() override {
        delete currentDialog();
        QDir::setCurrent(m_oldCurrent);
    }
    QString at(const QString& relative) const {
        return root + QDir::separator() + QDir::toNativeSeparators(relative);
    }

    // Runs one modal use; `inside` acts in the shown dialog. A stuck dialog is hidden after 5 s.
    QString use(const std::function<void(GetFileFrm&)>& inside) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            GetFileFrm* d = currentDialog();
            ran = d && d->isVisible() && d->isModal();
            if (ran) inside(*d);
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            ADD_FAILURE() << "the dialog did not close";
            if (GetFileFrm* d = currentDialog()) d->hide();
        });
        guard.start(5000);
        const QString result = chooseFile(nullptr, "select a text file");
        EXPECT_TRUE(ran) << "the dialog was not shown modally";
        return result;
    }

    static void typeInto(GetFileFrm& d, const QString& text) {
        d.Text1->selectAll();
        QTest::keyClicks(d.Text1, text);
        QTest::keyClick(d.Text1, Qt::Key_Return);
    }

    static void expectCentred(const GetFileFrm& d) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_NEAR(d.x(), screen.x() + (screen.width() - d.width()) / 2.0, 0.5);
        EXPECT_NEAR(d.y(), screen.y() + (screen.height() - d.height()) / 2.0, 0.5);
    }

    QString root;

private:
    QTemporaryDir m_tmp{QDir::tempPath() + "/dt-XXXXXX"};
    QString m_oldCurrent;
};

TEST_F(ChooseFileTest, TypedFullPathAndEnterCloseWithThatPathAndTheFolderCarriesOver) {
    const QString file = at("docs/c.txt");
    const QString result = use([&](GetFileFrm& d) {
        EXPECT_EQ(d.windowTitle(), "select a text file");
        expectCentred(d);
        EXPECT_EQ(d.Label1->text(), root);
        EXPECT_EQ(d.FileTypes->count(), 1);
        EXPECT_EQ(d.FileTypes->currentText(), "All Files (*.*)");
        EXPECT_EQ(d.Text1->text(), "*.*");
        EXPECT_EQ(d.File1->currentRow(), -1);
        EXPECT_EQ(d.File1->count(), 1);
        d.move(20, 30);  // the user moves it: the next use does not centre it again
        typeInto(d, file);
    });
    EXPECT_EQ(result, file);
    GetFileFrm* first = currentDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->FullPath->text(), file);

    // The next use is the same dialog in the folder of the last one; Esc cancels.
    const QString cancelled = use([&](GetFileFrm& d) {
        EXPECT_EQ(&d, first);
        EXPECT_EQ(d.pos(), QPoint(20, 30));
        EXPECT_EQ(d.Label1->text(), at("docs"));
        EXPECT_EQ(d.Dir1->model().path(), at("docs"));
        EXPECT_EQ(d.FileTypes->count(), 1);
        EXPECT_EQ(d.FullPath->text(), "");
        QTest::keyClick(d.File1, Qt::Key_Escape);
    });
    EXPECT_EQ(cancelled, "");
    EXPECT_EQ(currentDialog(), first);
}

TEST_F(ChooseFileTest, ClickAndDoubleClickInTheFileList) {
    const QString result = use([&](GetFileFrm& d) {
        ASSERT_EQ(d.File1->count(), 1);
        const QPoint row = d.File1->visualRect(d.File1->QListView::model()->index(0, 0)).center();
        QTest::mouseClick(d.File1->viewport(), Qt::LeftButton, {}, row);
        EXPECT_EQ(d.Text1->text(), "a.txt");
        EXPECT_TRUE(d.isVisible());
        QTest::mouseDClick(d.File1->viewport(), Qt::LeftButton, {}, row);
    });
    EXPECT_EQ(result, at("a.txt"));
}

TEST_F(ChooseFileTest, EnterOnAFolderEntryOpensItAndTheDialogStaysOpen) {
    const QString result = use([&](GetFileFrm& d) {
        const int row = d.Dir1->rowOf(d.Dir1->model().listCount() - 1);  // "sub", last child
        ASSERT_EQ(d.Dir1->item(row)->toolTip(), at("sub"));
        d.Dir1->setFocus();
        QTest::mouseClick(d.Dir1->viewport(), Qt::LeftButton, {}, d.Dir1->visualItemRect(d.Dir1->item(row)).center());
        QTest::keyClick(d.Dir1, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Label1->text(), at("sub"));
        EXPECT_EQ(d.Dir1->currentItem()->toolTip(), at("sub"));  // the open folder is highlighted
        EXPECT_EQ(d.Text1->text(), "*.*");
        EXPECT_EQ(d.File1->count(), 0);

        // A folder too wide for the label is shown by its root and its own name.
        typeInto(d, "a-rather-long-folder-name-for-the-label");
        EXPECT_EQ(d.Label1->text(), QDir::toNativeSeparators(QDir::rootPath()) + QString("...") + QDir::separator() +
                                        "a-rather-long-folder-name-for-the-label");
        EXPECT_GT(d.Label1->width(), widgets::twips(2200));  // not measured again
        QTest::mouseClick(d.Command2, Qt::LeftButton);
    });
    EXPECT_EQ(result, "");
}

TEST_F(ChooseFileTest, AFolderNamedLikeMarkupIsShownAndMeasuredAsItIs) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows allows no < or > in a folder's name";
#endif
    ASSERT_TRUE(QDir(root).mkdir("<u>x"));
    const QString result = use([&](GetFileFrm& d) {
        typeInto(d, "<u>x");
        EXPECT_EQ(d.Label1->text(), at("<u>x"));
        // Its width is that of the text as written, tags and all: markup would be narrower.
        EXPECT_GE(d.Label1->width() + 2, d.Label1->fontMetrics().horizontalAdvance(d.Label1->text()));
        QTest::mouseClick(d.Command2, Qt::LeftButton);
    });
    EXPECT_EQ(result, "");
}

TEST_F(ChooseFileTest, ClosingTheWindowGivesNoResultAndTheNextUseStartsAfresh) {
    const QString closed = use([&](GetFileFrm& d) {
        typeInto(d, at("sub"));  // a folder: the dialog moves and stays open
        EXPECT_EQ(d.Label1->text(), at("sub"));
        d.move(10, 10);
        d.close();
    });
    EXPECT_EQ(closed, "");
    EXPECT_EQ(currentDialog(), nullptr);

    const QString next = use([&](GetFileFrm& d) {
        EXPECT_EQ(d.Label1->text(), root);
        EXPECT_EQ(d.FileTypes->count(), 1);
        expectCentred(d);
        d.reject();
    });
    EXPECT_EQ(next, "");
}

TEST_F(ChooseFileTest, AccessKeysActWhenTheLetterIsReleasedWithAltAlone) {
    use([&](GetFileFrm& d) {
        // Window shortcuts, such as a label's own access key, act only in the active window.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.File1->setFocus();
        const struct { Qt::Key key; Qt::KeyboardModifiers mods; QWidget* focusAfter; } steps[] = {
            {Qt::Key_N, Qt::AltModifier, d.Text1},
            {Qt::Key_D, Qt::AltModifier, d.Dir1},
            {Qt::Key_T, Qt::AltModifier | Qt::ShiftModifier, d.Dir1},
            {Qt::Key_T, Qt::AltModifier | Qt::ControlModifier, d.Dir1},
            {Qt::Key_T, Qt::NoModifier, d.Dir1},  // released after Alt
            {Qt::Key_T, Qt::AltModifier, d.FileTypes},
            {Qt::Key_V, Qt::AltModifier, d.Drive1},
        };
        for (const auto& s : steps) {
            QTest::keyRelease(d.focusWidget(), s.key, s.mods);
            EXPECT_EQ(d.focusWidget(), s.focusAfter) << QKeySequence(s.key | s.mods).toString().toStdString();
        }
        // Pressing the letter with Alt moves nothing: the labels' own shortcuts are off.
        QTest::keyPress(d.focusWidget(), Qt::Key_N, Qt::AltModifier);
        EXPECT_EQ(d.focusWidget(), d.Drive1);
        QTest::keyRelease(d.focusWidget(), Qt::Key_N, Qt::AltModifier);
        EXPECT_EQ(d.focusWidget(), d.Text1);
        d.reject();
    });
}

// What a screen reader is told as Tab enters a list is heard in the end-to-end suite (E2eScreenReader);
// here, what it is told about: the item current on entry, the one its accessible child names.
TEST_F(ChooseFileTest, TabIntoAListMakesAnItemCurrentThatItsAccessibleChildNames) {
    ASSERT_TRUE(QFile(at("b.txt")).open(QIODevice::WriteOnly));
    use([&](GetFileFrm& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.Text1->setFocus();
        const struct { QAbstractItemView* list; QString current; } steps[] = {
            {d.File1, "a.txt"},                    // the first file, taken as the user's pick
            {d.Dir1, QFileInfo(root).fileName()},  // the open folder
        };
        for (const auto& step : steps) {
            QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(d.focusWidget(), step.list);
            const int row = step.list->currentIndex().row();
            ASSERT_GE(row, 0);
            EXPECT_TRUE(step.list->selectionModel()->isSelected(step.list->currentIndex()));
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(step.list)->child(row);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->text(QAccessible::Name), step.current);
        }
        EXPECT_EQ(d.Text1->text(), "a.txt");
        d.reject();
    });
}

// Each name a label announces, as the announcement tells it: Qt's AT-SPI bridge (from Qt 6.8)
// sends the name of that moment with the event, and a screen reader keeps it as the name.
std::vector<std::pair<const QObject*, QString>> g_announcedNames;
void recordNames(QAccessibleEvent* event) {
    if (event->type() == QAccessible::NameChanged && qobject_cast<QLabel*>(event->object()))
        g_announcedNames.emplace_back(event->object(), event->accessibleInterface()->text(QAccessible::Name));
}

// Accessibility switched on as a screen reader's bridge does: announcements are made (Qt before 6.8
// makes none while the platform's side is off, as offscreen it always is).
void setBridgeActive(bool active) {
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
}

TEST(GetFileFrmAccessibility, EachCaptionIsNamedWithoutItsAccessMarkFromItsFirstAnnouncementOn) {
    g_announcedNames.clear();
    setBridgeActive(true);
    ASSERT_TRUE(QAccessible::isActive());
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(recordNames);
    GetFileFrm d;
    QAccessible::installUpdateHandler(before);
    setBridgeActive(false);

    const struct { QLabel* label; QWidget* control; QString name; } captions[] = {
        {d.Label2, d.Text1, "File Name:"},
        {d.Label3, d.FileTypes, "List Files of Type:"},
        {d.Label4, d.Dir1, "Directories:"},
        {d.Label5, d.Drive1, "Drives:"},
    };
    for (const auto& c : captions) {
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(c.label);
        EXPECT_EQ(label->text(QAccessible::Name), c.name);
        // The access letter and the relation to its control stay.
        EXPECT_EQ(c.label->buddy(), c.control) << c.name.toStdString();
        EXPECT_TRUE(c.label->text().contains('&')) << c.name.toStdString();
        const auto labelled = label->relations(QAccessible::Labelled);
        EXPECT_TRUE(std::any_of(labelled.begin(), labelled.end(),
                                [&](const auto& r) { return r.first->object() == c.control; }))
            << c.name.toStdString();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(d.Text1)->text(QAccessible::Name), "File Name:");

    for (const auto& c : captions) {
        int announced = 0;
        for (const auto& [object, name] : g_announcedNames) {
            if (object != c.label) continue;
            ++announced;
            EXPECT_EQ(name, c.name);
        }
        EXPECT_GT(announced, 0) << c.name.toStdString();
    }
}

TEST_F(ChooseFileTest, TheNameBoxIsOneRunOfTextAndEditsAsTypingDoes) {
    use([&](GetFileFrm& d) {
        d.Text1->selectAll();
        QTest::keyClicks(d.Text1, "app.out");
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(d.Text1);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->role(), QAccessible::EditableText);
        EXPECT_EQ(box->text(QAccessible::Name), "File Name:");
        EXPECT_EQ(box->text(QAccessible::Value), "app.out");
        QAccessibleTextInterface* text = box->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->characterCount(), 7);
        EXPECT_EQ(text->text(0, 7), "app.out");
        EXPECT_EQ(text->cursorPosition(), 7);
        // Every offset, the last one too, lies in one run over the whole text.
        for (int offset = 0; offset <= 7; ++offset) {
            int start = -1, end = -1;
            EXPECT_EQ(text->attributes(offset, &start, &end), "");
            EXPECT_EQ(start, 0) << offset;
            EXPECT_EQ(end, 7) << offset;
        }
        int wordStart = -1, wordEnd = -1;
        EXPECT_EQ(text->textAtOffset(7, QAccessible::CharBoundary, &wordStart, &wordEnd), "");
        EXPECT_EQ(text->textAtOffset(6, QAccessible::CharBoundary, &wordStart, &wordEnd), "t");
        text->setSelection(0, 0, 3);
        EXPECT_EQ(d.Text1->selectedText(), "app");

        // A screen reader's edit is the user's: OK acts on the text it leaves.
        QAccessibleEditableTextInterface* edit = box->editableTextInterface();
        ASSERT_NE(edit, nullptr);
        edit->replaceText(0, 7, "docs");
        EXPECT_EQ(d.Text1->text(), "docs");
        QTest::keyClick(d.Text1, Qt::Key_Return);
        EXPECT_EQ(d.Label1->text(), at("docs"));
        QTest::mouseClick(d.Command2, Qt::LeftButton);
    });
}

// A big folder is read while the event loop runs, so the user can leave the dialog while it
// still prepares its lists, before its modal loop has begun: the use ends all the same.
TEST_F(ChooseFileTest, CancelOrCloseWhileTheDialogPreparesItsListsEndsTheUse) {
    struct SlowReads {
        SlowReads() {
            filechooser::FolderReads::shared().setReader([](const QString& folder, const std::atomic<bool>& cancelled) {
                std::this_thread::sleep_for(std::chrono::milliseconds(80));
                return filechooser::readFolder(folder, &cancelled);
            });
        }
        ~SlowReads() { filechooser::FolderReads::shared().setReader({}); }
    } slow;
    for (const bool close : {false, true}) {
        bool left = false;
        const QString result = use([&](GetFileFrm& d) {
            EXPECT_EQ(d.Text1->text(), "") << "the lists were already prepared";
            left = true;
            if (close) d.close();
            else QTest::mouseClick(d.Command2, Qt::LeftButton);
        });
        EXPECT_TRUE(left);
        EXPECT_EQ(result, "") << "close " << close;
        if (close) EXPECT_EQ(currentDialog(), nullptr);
        else EXPECT_FALSE(currentDialog()->isVisible());
    }
}

}  // namespace
