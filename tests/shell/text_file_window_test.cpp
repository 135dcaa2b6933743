#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "filechooser/get_file_frm.h"
#include "support/guess_dialog_answer.h"
#include "support/plain_text.h"
#include "support/test_window.h"

namespace {

// The whole Load File path through the real chooser: the user types a full path and presses Enter.
TEST(TextFileWindow, LoadFileThroughTheChooserShowsThePreparedText) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lesson.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("AB\r\nC");
    }
    fakes::TestWindow t;
    QString caption;
    auto type = [&](filechooser::GetFileFrm& d) {
        caption = d.windowTitle();
        d.Text1->selectAll();
        QTest::keyClicks(d.Text1, path);
        QTest::keyClick(d.Text1, Qt::Key_Return);
    };
    fakes::DialogAnswer<filechooser::GetFileFrm> answer(type, [](filechooser::GetFileFrm& d) { d.Command2->click(); });

    t->LoadTextFile->click();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(caption, "select a text file");
    EXPECT_EQ(t->shared().FileText, U"  AB\r\n  C\r\n");
    EXPECT_EQ(t->Text3->toPlainText(), "  AB\n  C\n");
    EXPECT_EQ(t->FilePath->text(), path);
    EXPECT_EQ(t->FileStatus->text(), "Not playing");
    EXPECT_EQ(t->ViewTextFile->text(), "&Hide File");

    t->PlayTextFile->click();
    EXPECT_EQ(t->FileStatus->text(), "Finished playing text file");
    EXPECT_FALSE(t.voice->notes.empty());
}

// Names and typed text are shown as they are: "<u>x.txt" is not "x.txt" underlined.
TEST(TextFileWindow, NamesAndTypedTextLookingLikeMarkupAreShownAsTheyAre) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("<u>x.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("E");
    }
    fakes::TestWindow t;
    auto type = [&](filechooser::GetFileFrm& d) {
        d.Text1->selectAll();
        QTest::keyClicks(d.Text1, path);
        QTest::keyClick(d.Text1, Qt::Key_Return);
    };
    fakes::DialogAnswer<filechooser::GetFileFrm> answer(type, [](filechooser::GetFileFrm& d) { d.Command2->click(); });
    t->LoadTextFile->click();
    ASSERT_EQ(t->FilePath->text(), path);
    EXPECT_FALSE(fakes::rendersMarkup(*t->FilePath));

    // The self-test verdict holds the user's answer.
    t->setEvalCaption(QStringLiteral("<b>E</b> is wrong"));
    EXPECT_FALSE(fakes::rendersMarkup(*t->Eval));

    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_TRUE(text);
        seen = text->text().contains(QStringLiteral("<u>x.txt"));
        EXPECT_FALSE(fakes::rendersMarkup(*text));
        box->accept();
    });
    t->reportFileError(QStringLiteral("The file /tmp/<u>x.txt cannot be read."));
    EXPECT_TRUE(seen);
}

TEST(TextFileWindow, PlayFileBeforeAnyLoadSaysSoAndSoundsNothing) {
    fakes::TestWindow t;
    t->PlayTextFile->click();
    EXPECT_EQ(t->FileStatus->text(), "No file is loaded");
    EXPECT_TRUE(t.voice->notes.empty());
}

}  // namespace
