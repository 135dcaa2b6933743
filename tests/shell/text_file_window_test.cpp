#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>
#include <QTimer>

#include "filechooser/get_file_frm.h"
#include "support/chooser_answer.h"
#include "support/plain_text.h"
#include "support/temp_files.h"
#include "support/test_window.h"

namespace {

// The whole Load File path through the real chooser: the user types a full path and presses Enter.
TEST(TextFileWindow, LoadFileThroughTheChooserShowsThePreparedText) {
    const fakes::TempFiles files;
    const QString path = files.write(QStringLiteral("lesson.txt"), "AB\r\nC");
    fakes::TestWindow t;
    QString caption;
    auto type = [&](filechooser::GetFileFrm& d) {
        caption = d.windowTitle();
        fakes::typePath(d, path);
    };
    fakes::DialogAnswer<filechooser::GetFileFrm> answer(type, fakes::cancelChooser);

    t.button("LoadTextFile")->click();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(caption, "select a text file");
    EXPECT_EQ(t.shared().FileText, U"  AB\r\n  C\r\n");
    EXPECT_EQ(t.textBox("Text3")->toPlainText(), "  AB\n  C\n");
    EXPECT_EQ(t.label("FilePath")->text(), path);
    EXPECT_EQ(t.label("FileStatus")->text(), "Not playing");
    EXPECT_EQ(t.button("ViewTextFile")->text(), "&Hide File");

    t.button("PlayTextFile")->click();
    EXPECT_EQ(t.label("FileStatus")->text(), "Finished playing text file");
    EXPECT_FALSE(t.voice->notes.empty());
}

// A file as this platform's editors write it: LF line ends, longer than the buffer.
TEST(TextFileWindow, AFileWithUnixLineEndsShowsItsLinesIndented) {
    const fakes::TempFiles files;
    const QString path = files.write(QStringLiteral("lesson.txt"), QByteArray("ELEVEN CHRS\n").repeated(4000));
    fakes::TestWindow t;
    fakes::TypedPath answer(path);

    t.button("LoadTextFile")->click();
    const QStringList lines = t.textBox("Text3")->toPlainText().split(QLatin1Char('\n'));
    // 15-character pieces: 2133 of them fit the 31998 characters, and the box ends with a line end.
    ASSERT_EQ(lines.size(), 2134);
    EXPECT_EQ(lines.first(), "  ELEVEN CHRS");
    EXPECT_EQ(lines[2132], "  ELEVEN CHRS");
    EXPECT_EQ(lines.last(), "");
}

// Names and typed text are shown as they are: "<u>x.txt" is not "x.txt" underlined.
TEST(TextFileWindow, NamesAndTypedTextLookingLikeMarkupAreShownAsTheyAre) {
    const fakes::TempFiles files;
    const QString path = files.write(QStringLiteral("<u>x.txt"), "E");
    fakes::TestWindow t;
    fakes::TypedPath answer(path);
    t.button("LoadTextFile")->click();
    ASSERT_EQ(t.label("FilePath")->text(), path);
    EXPECT_FALSE(fakes::rendersMarkup(*t.label("FilePath")));

    // The self-test verdict holds the user's answer.
    t.port().setEvalCaption(QStringLiteral("<b>E</b> is wrong"));
    EXPECT_FALSE(fakes::rendersMarkup(*t.label("Eval")));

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
    t.port().reportFileError(QStringLiteral("The file /tmp/<u>x.txt cannot be read."));
    EXPECT_TRUE(seen);
}

// Typed names that are no regular file, and a file removed between the chooser's OK and the
// reading: the chooser closes, the unreadable-file message says why, and the text stays.
TEST(TextFileWindow, WhatCannotBeReadIsReportedAndNothingWaits) {
    const fakes::TempFiles files;
    const QString kept = files.write(QStringLiteral("kept.txt"), "KEPT\n");
    const QString removed = files.write(QStringLiteral("removed.txt"), "KEPT\n");
    const QString fifo = files.path(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case { QString path; bool removeAfterOk; QString reason; };
    const Case cases[] = {
        {fifo, false, QStringLiteral("Not a regular file")},
        {QStringLiteral("/dev/zero"), false, QStringLiteral("Not a regular file")},
        {removed, true, QStringLiteral("No such file")},
    };
    fakes::TestWindow t;
    QString typed = kept;
    bool removeAfterOk = false;
    auto type = [&](filechooser::GetFileFrm& d) {
        fakes::typePath(d, typed);
        if (removeAfterOk) QFile::remove(typed);
    };
    fakes::DialogAnswer<filechooser::GetFileFrm> answer(type, fakes::cancelChooser);
    QStringList messages;
    fakes::DialogAnswer<QMessageBox> ok([&](QMessageBox& box) { messages << box.text(); box.accept(); },
                                        [](QMessageBox& box) { box.accept(); });
    t.button("LoadTextFile")->click();
    ASSERT_EQ(t.shared().FileText, U"  KEPT\r\n");

    for (const auto& c : cases) {
        typed = c.path;
        removeAfterOk = c.removeAfterOk;
        messages.clear();
        t.button("LoadTextFile")->click();
        ASSERT_EQ(messages.size(), 1) << c.path.toStdString();
        EXPECT_TRUE(messages[0].contains(c.path) && messages[0].contains(c.reason)) << messages[0].toStdString();
        EXPECT_EQ(t.shared().FileText, U"  KEPT\r\n") << c.path.toStdString();
        EXPECT_EQ(t.label("FilePath")->text(), kept);
    }
}

TEST(TextFileWindow, PlayFileBeforeAnyLoadSaysSoAndSoundsNothing) {
    fakes::TestWindow t;
    t.button("PlayTextFile")->click();
    EXPECT_EQ(t.label("FileStatus")->text(), "No file is loaded");
    EXPECT_TRUE(t.voice->notes.empty());
}

}  // namespace
