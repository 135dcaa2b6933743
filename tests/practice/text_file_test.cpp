#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "engine/play_morse.h"
#include "practice/text_file.h"
#include "support/fake_main_window.h"
#include "support/temp_files.h"

namespace {

using namespace std::literals;
using fakes::FakeMainWindow;
using fakes::Notes;

// Printable form of a prepared text for failure messages.
std::string show(const std::u32string& s) { return engine::toQString(s).toStdString(); }

// Fixture files in a private folder, loaded through the Load File button.
class TextFile : public ::testing::Test {
protected:
    fakes::TempFiles files;
    FakeMainWindow w;

    QString write(const QString& name, std::string_view bytes) {
        return files.write(name, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    void load(const QString& path) {
        w.chosenFiles.push_back(path);
        practice::LoadTextFile_Click(w);
    }
    std::u32string loaded(std::string_view bytes) {
        w.values.FileText = U"left from before";
        load(write(QStringLiteral("f.txt"), bytes));
        return w.values.FileText;
    }
};

// What the player alone sounds for this text, to hold a playback against.
Notes soundsOf(const std::u32string& text) {
    fakes::FakeKeyingWindow k;
    k.values.PlayText = text;
    engine::PlayMorse(k);
    return k.fakeVoice.notes;
}

std::string repeat(std::string_view unit, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += unit;
    return s;
}
std::u32string repeat(std::u32string_view unit, int n) {
    std::u32string s;
    for (int k = 0; k < n; ++k) s += unit;
    return s;
}

TEST_F(TextFile, LinesBecomeIndentedPiecesEndedByCrLf) {
    struct Case { const char* what; std::string bytes; std::u32string text; };
    const Case cases[] = {
        {"empty file", "", U""},
        {"two lines", "AB\r\nC\r\n", U"  AB\r\n  C\r\n"},
        {"CR-only ends", "AB\rC\r", U"  AB\r\n  C\r\n"},
        {"last line without an end", "AB\r\nC", U"  AB\r\n  C\r\n"},
        {"LF-only ends", "AB\nC\n", U"  AB\r\n  C\r\n"},
        {"all three ends mixed", "A\nB\r\n\nC\rD", U"  A\r\n  B\r\n  \r\n  C\r\n  D\r\n"},
        {"CR LF is one end, LF CR is two", "A\n\rB", U"  A\r\n  \r\n  B\r\n"},
        {"LF LF is two", "A\n\nB", U"  A\r\n  \r\n  B\r\n"},
        {"empty lines count", "\r\n\r\rX", U"  \r\n  \r\n  \r\n  X\r\n"},
        {"leading blanks kept", "   X  \r\n", U"     X  \r\n"},
        {"NUL bytes kept", "A\0B\r\n\0"s, U"  A\0B\r\n  \0\r\n"s},
        {"Latin-1", "caf\xE9\r\n\xC4" "A\xFF", U"  caf\u00E9\r\n  \u00C4A\u00FF\r\n"},
        {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\n", U"  caf\u00E9 \u20AC \U0001F600\r\n"},
        {"UTF-8 and Latin-1 mixed", "\xC3\xA9=\xE9", U"  \u00E9=\u00E9\r\n"},
        {"UTF-8 in the last bytes", "\xE2\x82\xAC", U"  \u20AC\r\n"},
        {"not UTF-8: overlong, surrogate, past the last plane, cut short",
         "\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82",
         U"  \u00C0\u00AF \u00ED\u00A0\u0080 \u00F4\u0090\u0080\u0080 \u00E2\u0082\r\n"},
    };
    for (const auto& c : cases) {
        w.shownNotes.clear();
        EXPECT_EQ(loaded(c.bytes), c.text) << c.what << ": " << show(loaded(c.bytes));
        EXPECT_EQ(w.shownNotes, QStringList()) << c.what << ": the whole file fits";
    }
}

// A load that leaves part of the file out says so once, with how many of the file's characters
// (line ends included) it holds; "" = the whole file fits.
TEST_F(TextFile, OnlyWholePiecesEndingBy31998AreKept) {
    const std::string smile = "\xF0\x9F\x98\x80";  // one character in four bytes
    struct Case { const char* what; std::string bytes; std::u32string text; const char* taken = ""; };
    const Case cases[] = {
        // 1 + 31998 < 32000: the piece ends at 31998.
        {"one piece of 31998", repeat("x", 31994) + "\r\n", U"  " + repeat(U"x", 31994) + U"\r\n"},
        // A line that alone cannot fit is cut to the room left, and reading ends with it.
        {"one piece of 31999", repeat("x", 31995) + "\r\nB\r\n", U"  " + repeat(U"x", 31994) + U"\r\n", "31,994"},
        {"one piece of 31999 without an end", repeat("x", 31995), U"  " + repeat(U"x", 31994) + U"\r\n", "31,994"},
        {"an overlong line after others", "A\nB\n" + repeat("x", 40000) + "\nC\n",
         U"  A\r\n  B\r\n  " + repeat(U"x", 31984) + U"\r\n", "31,988"},
        {"an overlong line with no room left", repeat("ABCDEFGHIJ\n", 2285) + "abc\n" + repeat("x", 40000),
         repeat(U"  ABCDEFGHIJ\r\n", 2285) + U"  abc\r\n", "25,139"},
        {"second piece ends at 31998", "A\r\n" + repeat(smile, 31989) + "\r\n",
         U"  A\r\n  " + repeat(U"\U0001F600", 31989) + U"\r\n"},
        {"second piece would end at 31999", "A\r\n" + repeat(smile, 31990) + "\r\nB\r\n", U"  A\r\n", "3"},
        {"empty last piece ends at 31998", repeat("x", 31990) + "\r\n\r\n",
         U"  " + repeat(U"x", 31990) + U"\r\n  \r\n"},
        {"empty last piece would end at 31999", repeat("x", 31991) + "\r\n\r\n",
         U"  " + repeat(U"x", 31991) + U"\r\n", "31,993"},
        // 14-character pieces: 1 + 14 * 2285 = 31991 fits, one more reaches 32005.
        {"far over the limit", repeat("ABCDEFGHIJ\r\n", 20000), repeat(U"  ABCDEFGHIJ\r\n", 2285), "27,420"},
        {"far over the limit in four-byte characters", repeat(smile, 200000),
         U"  " + repeat(U"\U0001F600", 31994) + U"\r\n", "31,994"},
    };
    for (const auto& c : cases) {
        w.shownNotes.clear();
        const std::u32string text = loaded(c.bytes);
        EXPECT_EQ(text.size(), c.text.size()) << c.what;
        EXPECT_TRUE(text == c.text) << c.what;
        EXPECT_LE(text.size(), 31998u) << c.what;
        if (*c.taken == '\0') {
            EXPECT_EQ(w.shownNotes, QStringList()) << c.what;
        } else {
            ASSERT_EQ(w.shownNotes.size(), 1) << c.what;
            const QString says = QStringLiteral("Only the first %1 characters of \"f.txt\" were loaded.").arg(c.taken);
            EXPECT_TRUE(w.shownNotes[0].startsWith(says)) << c.what << ": " << w.shownNotes[0].toStdString();
        }
    }
}

// An ordinary file of this platform ends its lines with LF alone; it must give the text the same
// file with CR LF gives, not one long line that is lost whole.
TEST_F(TextFile, UnixLineEndsGiveTheSameTextAsCrLf) {
    std::string unix, dos;
    for (int k = 0; k < 1000; ++k) {
        const std::string line = "line " + std::to_string(k) + " of a long lesson text to play";
        unix += line + "\n";
        dos += line + "\r\n";
    }
    ASSERT_GT(unix.size(), 32000u);
    const std::u32string fromUnix = loaded(unix);
    EXPECT_EQ(fromUnix.size(), loaded(dos).size());
    EXPECT_TRUE(fromUnix == loaded(dos));
    EXPECT_GT(fromUnix.size(), 31900u);
    EXPECT_TRUE(fromUnix.starts_with(U"  line 0 of a long lesson text to play\r\n  line 1 "));
}

TEST_F(TextFile, AFileThatIsNotEmptyNeverGivesAnEmptyText) {
    const std::string nuls(50000, '\0');
    const std::string cases[] = {"\n", "\r", nuls, std::string(50000, '\r'), repeat("\xFF", 200000),
                                 std::string(200000, 'x')};
    for (const auto& bytes : cases) EXPECT_FALSE(loaded(bytes).empty()) << bytes.size() << " bytes";
}

TEST_F(TextFile, ReadingOnlyTheStartOfABigFileChangesNothing) {
    const std::string smile = "\xF0\x9F\x98\x80";
    const std::string big[] = {
        repeat(smile, 40000),
        "A\r\n" + repeat(smile, 31989) + "\r\nB",
        repeat(smile + "\r", 20000),
        repeat("\xE9\xE2\x82", 50000),
        repeat("x\r\n", 6000) + repeat(smile, 1993) + "\r\n" + repeat(smile, 9000),
    };
    for (const auto& bytes : big) {
        const std::u32string whole = practice::prepareFileText(QByteArrayView(bytes.data(), bytes.size()));
        EXPECT_TRUE(loaded(bytes) == whole) << bytes.size() << " bytes, " << whole.size() << " characters";
    }
}

// Each load that cuts its file says so once, in full, naming the file and not its folder; a cancelled
// or unreadable load and a file that fits say nothing of the kind.
TEST_F(TextFile, ACutLoadIsToldOncePerLoad) {
    const QString big = write(QStringLiteral("big lesson.txt"), repeat("ABCDEFGHIJ\r\n", 20000));
    const QString small = write(QStringLiteral("small.txt"), "AB\r\n");
    const QString gone = files.path(QStringLiteral("gone.txt"));
    const QString told = QStringLiteral(
        "Only the first 27,420 characters of \"big lesson.txt\" were loaded. A loaded text holds at most 32,000 "
        "characters, counting the two blanks and the line end that each line is given.");
    load(big);
    EXPECT_EQ(w.shownNotes, QStringList{told});
    EXPECT_EQ(w.path, big);
    EXPECT_EQ(w.status, practice::kNotPlaying);
    for (const QString& path : {small, QString(), gone}) load(path);
    EXPECT_EQ(w.shownNotes, QStringList{told});
    EXPECT_EQ(w.fileErrors.size(), 1);
    load(big);
    EXPECT_EQ(w.shownNotes, (QStringList{told, told}));
}

TEST_F(TextFile, PlayFileBeforeAnyLoadSoundsNothing) {
    w.values.PlayText = U"typed";
    practice::PlayTextFile_Click(w);
    EXPECT_EQ(w.status, practice::kNoFileIsLoaded);
    EXPECT_TRUE(w.fakeVoice.notes.empty());
    EXPECT_EQ(w.values.PlayText, U"typed");
    EXPECT_EQ(w.path, practice::kFilePathAtStartUp);
}

TEST_F(TextFile, CancelOnTheFirstLoadStillCountsAsALoad) {
    practice::LoadTextFile_Click(w);  // the chooser answers ""
    EXPECT_EQ(w.chooserCaptions, QStringList{practice::kSelectTextFileCaption});
    EXPECT_EQ(w.values.FileLoaded, 1);
    EXPECT_EQ(w.path, QString());
    EXPECT_EQ(w.status, practice::kNotPlaying);
    EXPECT_EQ(w.viewCaption, practice::kHideFileCaption);
    EXPECT_EQ(w.display, QString());

    QStringList during;
    w.everyYield([&] { during << w.status; });
    practice::PlayTextFile_Click(w);
    during.removeDuplicates();
    EXPECT_EQ(during, QStringList{engine::kPlayingTextFile});
    EXPECT_EQ(w.fakeVoice.notes, (Notes{{1, 201, 0}}));  // the empty text: one closing word space
    EXPECT_EQ(w.status, practice::kFinishedPlayingTextFile);
}

TEST_F(TextFile, PlayFilePlaysTheLoadedTextAndLeavesContinueAlone) {
    load(write(QStringLiteral("e.txt"), "E"));
    w.cont = true;
    w.values.PlayText = U"typed";
    practice::PlayTextFile_Click(w);
    EXPECT_EQ(w.values.PlayText, U"  E\r\n");
    EXPECT_EQ(w.fakeVoice.notes, soundsOf(U"  E\r\n"));
    EXPECT_EQ(w.status, practice::kFinishedPlayingTextFile);
    EXPECT_TRUE(w.cont);
    EXPECT_TRUE(w.playit);
}

TEST_F(TextFile, ViewFileTogglesOnItsOwnCaption) {
    struct Case { QString caption; QString display; QString nextCaption; };
    const Case cases[] = {
        {practice::kViewFileCaption, QStringLiteral("  AB\r\n"), practice::kHideFileCaption},
        {practice::kHideFileCaption, QString(), practice::kViewFileCaption},
        {QStringLiteral("View File"), QString(), practice::kViewFileCaption},
    };
    w.values.FileText = U"  AB\r\n";
    for (const auto& c : cases) {
        w.viewCaption = c.caption;
        w.display = QStringLiteral("typed by the user");
        practice::ViewTextFile_Click(w);
        EXPECT_EQ(w.display, c.display) << c.caption.toStdString();
        EXPECT_EQ(w.viewCaption, c.nextCaption) << c.caption.toStdString();
    }
}

TEST_F(TextFile, EachLoadRunsTheViewToggleOnce) {
    load(write(QStringLiteral("a.txt"), "A"));
    EXPECT_EQ(w.display, QStringLiteral("  A\r\n"));
    EXPECT_EQ(w.viewCaption, practice::kHideFileCaption);
    load(write(QStringLiteral("b.txt"), "B"));  // the display was showing: it empties
    EXPECT_EQ(w.display, QString());
    EXPECT_EQ(w.viewCaption, practice::kViewFileCaption);
    EXPECT_EQ(w.path, files.path(QStringLiteral("b.txt")));
    practice::LoadTextFile_Click(w);  // cancelled: the text of b stays
    EXPECT_EQ(w.display, QStringLiteral("  B\r\n"));
    EXPECT_EQ(w.path, QString());
}

TEST_F(TextFile, EveryButtonHidesTheVerdict) {
    for (auto click : {practice::LoadTextFile_Click, practice::PlayTextFile_Click, practice::ViewTextFile_Click}) {
        w.eval = QStringLiteral("Right!");
        w.evalShown = true;
        click(w);
        EXPECT_EQ(w.eval, QString());
        EXPECT_FALSE(w.evalShown);
    }
}

TEST_F(TextFile, StopDuringPlayFileStillFinishes) {
    load(write(QStringLiteral("t.txt"), "EEEE"));
    w.atYield(8, [&] { w.pressStop(); });
    practice::PlayTextFile_Click(w);
    EXPECT_EQ(w.status, practice::kFinishedPlayingTextFile);
    EXPECT_EQ(w.fakeVoice.notes.size(), 3u);  // two blanks and the first E; the rest is cut off
}

TEST_F(TextFile, PauseShowsPausedAndContinueRestoresPlaying) {
    load(write(QStringLiteral("t.txt"), "E"));
    QStringList seen;
    w.atYield(3, [&] { w.pressPause(); });  // while the first blank sounds
    w.atYield(6, [&] { seen << w.status; w.pressContinue(); });
    w.atYield(7, [&] { seen << w.status; });
    practice::PlayTextFile_Click(w);
    EXPECT_EQ(seen, (QStringList{engine::kPaused, engine::kPlayingTextFile}));
    EXPECT_EQ(w.status, practice::kFinishedPlayingTextFile);
    EXPECT_EQ(w.fakeVoice.notes.size(), soundsOf(U"  E\r\n").size());  // the whole text was played
}

TEST_F(TextFile, AFileThatCannotBeReadIsReportedAndKeepsTheText) {
    load(write(QStringLiteral("good.txt"), "OK"));
    const QString removed = write(QStringLiteral("gone.txt"), "new");
    ASSERT_TRUE(QFile::remove(removed));
    const QString folder = files.path(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkdir(folder));

    // Neither a FIFO nor a device may be opened for reading: the first would wait for a writer
    // forever, the second never ends.
    const QString fifo = files.path(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    struct Case { QString path; QString reason; };
    const Case cases[] = {
        {removed, QStringLiteral("No such file")},
        {folder, QStringLiteral("directory")},
        {fifo, QStringLiteral("Not a regular file")},
        {QStringLiteral("/dev/zero"), QStringLiteral("Not a regular file")},
    };
    for (const auto& c : cases) {
        w.fileErrors.clear();
        w.status = practice::kFinishedPlayingTextFile;
        const QString captionBefore = w.viewCaption;
        const QString pathBefore = w.path;
        load(c.path);
        ASSERT_EQ(w.fileErrors.size(), 1) << c.path.toStdString();
        EXPECT_TRUE(w.fileErrors[0].contains(QDir::toNativeSeparators(c.path))) << w.fileErrors[0].toStdString();
        EXPECT_TRUE(w.fileErrors[0].contains(c.reason)) << w.fileErrors[0].toStdString();
        EXPECT_EQ(w.values.FileText, U"  OK\r\n");
        // The panel goes on naming the text that is still loaded.
        EXPECT_EQ(w.path, pathBefore);
        EXPECT_EQ(w.status, practice::kFinishedPlayingTextFile);
        EXPECT_EQ(w.viewCaption, captionBefore);
    }
    EXPECT_EQ(w.values.FileLoaded, 1);
}

}  // namespace
