#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "filechooser/get_file_frm.h"
#include "support/guess_dialog_answer.h"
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

// A file as this platform's editors write it: LF line ends, longer than the buffer.
TEST(TextFileWindow, AFileWithUnixLineEndsShowsItsLinesIndented) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lesson.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int k = 0; k < 4000; ++k) f.write("ELEVEN CHRS\n");
    }
    fakes::TestWindow t;
    auto type = [&](filechooser::GetFileFrm& d) {
        d.Text1->selectAll();
        QTest::keyClicks(d.Text1, path);
        QTest::keyClick(d.Text1, Qt::Key_Return);
    };
    fakes::DialogAnswer<filechooser::GetFileFrm> answer(type, [](filechooser::GetFileFrm& d) { d.Command2->click(); });

    t->LoadTextFile->click();
    const QStringList lines = t->Text3->toPlainText().split(QLatin1Char('\n'));
    // 15-character pieces: 2133 of them fit the 31998 characters, and the box ends with a line end.
    ASSERT_EQ(lines.size(), 2134);
    EXPECT_EQ(lines.first(), "  ELEVEN CHRS");
    EXPECT_EQ(lines[2132], "  ELEVEN CHRS");
    EXPECT_EQ(lines.last(), "");
}

TEST(TextFileWindow, PlayFileBeforeAnyLoadSaysSoAndSoundsNothing) {
    fakes::TestWindow t;
    t->PlayTextFile->click();
    EXPECT_EQ(t->FileStatus->text(), "No file is loaded");
    EXPECT_TRUE(t.voice->notes.empty());
}

}  // namespace
