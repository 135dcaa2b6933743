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

// The notes of the main window that tell of a cut load, as a user sees them.
QList<QMessageBox*> shownNotes(QWidget& window) {
    QList<QMessageBox*> notes;
    for (QMessageBox* box : window.findChildren<QMessageBox*>())
        if (box->isVisible() && box->text().startsWith(QStringLiteral("Only the first"))) notes << box;
    return notes;
}

// A file too long for the room loads as before and is told of in a note that blocks nothing,
// once per load; a file that fits is not. (The offscreen platform activates every window it
// shows; that the focus stays in the main window on a real desktop, the end-to-end suite sees.)
TEST(TextFileWindow, ACutFileIsToldOfInANoteThatBlocksNothing) {
    const fakes::TempFiles files;
    const QString big = files.write(QStringLiteral("big.txt"), QByteArray("ABCDEFGHIJ\n").repeated(20000));
    const QString small = files.write(QStringLiteral("small.txt"), QByteArray("ABCDEFGHIJ\n").repeated(10));
    fakes::TestWindow t;
    QString typed;
    fakes::DialogAnswer<filechooser::GetFileFrm> answer([&](filechooser::GetFileFrm& d) { fakes::typePath(d, typed); },
                                                        fakes::cancelChooser);
    const auto load = [&](const QString& path) {
        typed = path;
        t.button("LoadTextFile")->click();
    };

    load(big);
    ASSERT_EQ(answer.shown, 1);
    EXPECT_EQ(t.shared().FileText.size(), 2285u * 14u);  // 1 + 14 * 2285 fits; the next piece does not
    EXPECT_EQ(t.label("FilePath")->text(), big);
    EXPECT_EQ(t.label("FileStatus")->text(), "Not playing");
    const QList<QMessageBox*> notes = shownNotes(*t.w);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0]->text(), "Only the first 25,135 characters of \"big.txt\" were loaded. A loaded text holds at "
                                "most 32,000 characters, counting the two blanks and the line end that each line is given.");
    EXPECT_EQ(notes[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(notes[0]->windowModality(), Qt::NonModal);
    EXPECT_TRUE(notes[0]->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The next cut load tells of itself in a note of its own, in place of the last one.
    load(big);
    EXPECT_EQ(answer.shown, 2);
    EXPECT_EQ(shownNotes(*t.w).size(), 1);

    // One that fits tells nothing; the note of the load before stays until it is closed.
    QMessageBox* before = shownNotes(*t.w).value(0);
    load(small);
    EXPECT_EQ(answer.shown, 3);
    EXPECT_EQ(t.shared().FileText.size(), 10u * 14u);
    EXPECT_EQ(shownNotes(*t.w), QList<QMessageBox*>{before});
}

TEST(TextFileWindow, PlayFileBeforeAnyLoadSaysSoAndSoundsNothing) {
    fakes::TestWindow t;
    t.button("PlayTextFile")->click();
    EXPECT_EQ(t.label("FileStatus")->text(), "No file is loaded");
    EXPECT_TRUE(t.voice->notes.empty());
}

}  // namespace
