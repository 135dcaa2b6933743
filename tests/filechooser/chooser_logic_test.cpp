#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <QDir>
#include <QFile>
#include <QTimer>

#include "chooser_fixture.h"
#include "filechooser/path_rules.h"

namespace chooser_test {
namespace {

const QStringList kAllInRoot{"a.txt", "b.TXT", "notes.md", "README"};

// ---- the pure rules ----

TEST(SelectedPattern, TakesTheTextBetweenTheFirstParentheses) {
    const std::pair<const char*, const char*> cases[] = {
        {"All Files (*.*)", "*.*"},      {"Text Files (*.txt)", "*.txt"},
        {"No parentheses", "*.*"},       {"Empty ()", "*.*"},
        {"Closed first ) then (x", "*.*"}, {"Padded ( *.asc )", "*.asc"},
        {"Two (*.a) and (*.b)", "*.a"},  {"", "*.*"},
    };
    for (const auto& [entry, pattern] : cases) EXPECT_EQ(selectedPattern(entry), pattern) << entry;
}

TEST(ResultPath, OneSeparatorBetweenFolderAndName) {
    const struct { const char* folder; const char* name; char sep; const char* result; } cases[] = {
        {"/", "a.txt", '/', "/a.txt"},
        {"/home/op/texts", "a.txt", '/', "/home/op/texts/a.txt"},
        {"C:\\", "README.TXT", '\\', "C:\\README.TXT"},
        {"C:\\DOCS", "README.TXT", '\\', "C:\\DOCS\\README.TXT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resultPath(c.folder, c.name, QChar(c.sep)), c.result) << c.folder;
}

TEST(ShortenedFolder, KeepsTheVolumeRootAndTheLastFolderName) {
    const struct { const char* folder; const char* root; char sep; const char* shown; } cases[] = {
        {"C:\\PROGRAMS\\TOOLS\\PRACTICE\\TEXTS\\LESSONS", "C:\\", '\\', "C:\\...\\LESSONS"},
        {"/home/op/practice/texts/lessons", "/", '/', "/.../lessons"},
        {"/media/op/stick/texts/lessons", "/media/op/stick", '/', "/media/op/stick/.../lessons"},
        {"/only-one-long-folder-name", "/", '/', "/.../only-one-long-folder-name"},
        // A folder whose volume is unknown (it went away) still keeps the top of its path.
        {"/gone/a/b", "", '/', "/.../b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortenedFolder(c.folder, c.root, QChar(c.sep)), c.shown) << c.folder;
}

// ---- the dialog's logic over a folder tree ----

TEST_F(ChooserTest, FirstUseShowsTheCurrentFolderAllFilesAndNoResult) {
    Chooser& c = open();
    EXPECT_EQ(c.FileTypes.items(), QStringList{"All Files (*.*)"});
    EXPECT_EQ(c.FileTypes.listIndex(), 0);
    EXPECT_EQ(c.Text1.text(), "*.*");
    EXPECT_EQ(c.File1.listIndex(), -1);
    EXPECT_EQ(c.File1.list(), kAllInRoot);  // "*.*" also lists names without an extension
    EXPECT_EQ(c.Dir1.path(), root);
    EXPECT_EQ(c.Dir1.listIndex(), -1);
    EXPECT_EQ(c.Dir1.list(-1), root);
    EXPECT_EQ(c.form.label1, root);
    EXPECT_EQ(c.FullPath.text(), "");
    EXPECT_EQ(c.logic.PickKind, ChooserLogic::kFolderClickedOrMoved);
    EXPECT_EQ(c.beep.beeps, 0);
}

TEST_F(ChooserTest, DirectoryListShowsAncestorsAndChildren) {
    Chooser& c = open();
    ASSERT_TRUE(c.Dir1.setPath(at("docs")));
    EXPECT_EQ(c.Dir1.list(-1), at("docs"));
    EXPECT_EQ(c.Dir1.list(-2), root);
    EXPECT_EQ(c.Dir1.list(-c.Dir1.ancestorCount()), QDir::toNativeSeparators(QDir::rootPath()));
    EXPECT_EQ(c.Dir1.listCount(), 1);
    EXPECT_EQ(c.Dir1.list(0), at("docs/deep"));
}

TEST_F(ChooserTest, CancelGivesNoResultAndTheNextUseHasOneTypeEntry) {
    Chooser& c = open();
    c.clickFile("a.txt");
    c.logic.Command2_Click();
    EXPECT_EQ(c.FullPath.text(), "");
    EXPECT_FALSE(c.form.visible);
    EXPECT_EQ(c.FileTypes.listCount(), 0);

    c.show();
    EXPECT_EQ(c.FileTypes.items(), QStringList{"All Files (*.*)"});
    EXPECT_EQ(c.File1.listIndex(), -1);
    EXPECT_EQ(c.Text1.text(), "*.*");
}

TEST_F(ChooserTest, ClickAndOkOrDoubleClickGiveFolderSeparatorAndName) {
    for (const bool doubleClick : {false, true}) {
        Chooser& c = open();
        c.clickFile("b.TXT");
        EXPECT_EQ(c.Text1.text(), "b.TXT");
        EXPECT_EQ(c.logic.PickKind, ChooserLogic::kFileClicked);
        if (doubleClick) c.File1.doubleClick(c.File1.listIndex());
        else c.logic.Command1_Click();
        EXPECT_EQ(c.FullPath.text(), at("b.TXT")) << "double-click " << doubleClick;
        EXPECT_FALSE(c.form.visible);
        EXPECT_EQ(c.FileTypes.listCount(), 0);
        EXPECT_EQ(c.beep.beeps, 0);
    }
}

TEST_F(ChooserTest, TypedPatternFiltersAndTheDialogStaysOpen) {
    Chooser& c = open();
    c.type("*.TXT");
    EXPECT_EQ(c.logic.PickKind, ChooserLogic::kNameTyped);
    c.logic.Command1_Click();
    EXPECT_EQ(c.File1.list(), (QStringList{"a.txt", "b.TXT"}));
    EXPECT_EQ(c.Text1.text(), "*.TXT");
    EXPECT_EQ(c.Dir1.path(), root);
    EXPECT_TRUE(c.form.visible);
    EXPECT_EQ(c.FullPath.text(), "");
    EXPECT_EQ(c.beep.beeps, 0);
}

TEST_F(ChooserTest, TypedNameOfAListedFileIsAcceptedAndTheFolderCarriesOver) {
    const struct { QString typed; QString result; QString folderAfter; } cases[] = {
        {"a.txt", at("a.txt"), root},
        {"README", at("README"), root},
        {"A.TXT", at("a.txt"), root},  // the listed spelling wins
        {at("docs/c.txt"), at("docs/c.txt"), at("docs")},
        {QDir::toNativeSeparators("sub/d.txt"), at("sub/d.txt"), at("sub")},
    };
    for (const auto& tc : cases) {
        Chooser& c = open();
        c.type(tc.typed);
        c.logic.Command1_Click();
        EXPECT_EQ(c.FullPath.text(), tc.result) << tc.typed.toStdString();
        EXPECT_FALSE(c.form.visible);
        EXPECT_EQ(c.beep.beeps, 0);
        EXPECT_EQ(c.Dir1.path(), tc.folderAfter);
        EXPECT_EQ(c.Drive1.drive(), QDir::toNativeSeparators(QDir::rootPath()));

        c.show();  // the next use starts where this one ended
        EXPECT_EQ(c.Dir1.path(), tc.folderAfter);
        EXPECT_EQ(c.File1.path(), tc.folderAfter);
        EXPECT_EQ(c.form.label1, tc.folderAfter);
        EXPECT_EQ(c.FullPath.text(), "");
    }
}

TEST_F(ChooserTest, TypedPathThatMatchesNothingBeepsOnceAndMovesNothing) {
    const QString cases[] = {
        "nosuch.txt",                       // a plain name that is not listed
        at("nosuch/x.txt"),                 // a folder that does not exist
        at("nosuch") + QDir::separator(),   // the same, as a folder
        at("docs/nosuch.txt"),              // an existing folder, no such file
        at("nosuch/*.txt"),                 // a pattern in a missing folder
    };
    for (const QString& typed : cases) {
        Chooser& c = open();
        c.type(typed);
        c.logic.Command1_Click();
        EXPECT_EQ(c.beep.beeps, 1) << typed.toStdString();
        EXPECT_TRUE(c.form.visible);
        EXPECT_EQ(c.FullPath.text(), "");
        EXPECT_EQ(c.File1.path(), root);
        EXPECT_EQ(c.File1.list(), kAllInRoot);
        EXPECT_EQ(c.Dir1.path(), root);
        EXPECT_EQ(c.Text1.text(), typed);
    }
}

TEST_F(ChooserTest, TypedFolderMovesBothListsAndResetsThePattern) {
    Chooser& c = open();
    c.type(at("docs/*.md"));
    c.logic.Command1_Click();
    // The file list moved with the typed pattern, then the directory list followed and the
    // folder change put the type's pattern back.
    EXPECT_EQ(c.Dir1.path(), at("docs"));
    EXPECT_EQ(c.File1.path(), at("docs"));
    EXPECT_EQ(c.File1.pattern(), "*.*");
    EXPECT_EQ(c.File1.list(), QStringList{"c.txt"});
    EXPECT_EQ(c.Text1.text(), "*.*");
    EXPECT_EQ(c.form.label1, at("docs"));
    EXPECT_EQ(c.logic.PickKind, ChooserLogic::kFolderClickedOrMoved);
    EXPECT_TRUE(c.form.visible);
    EXPECT_EQ(c.beep.beeps, 0);
}

TEST_F(ChooserTest, FolderEntryAndOkOpensItAndTheDialogStaysOpen) {
    Chooser& c = open();
    c.type("*.md");
    c.clickFolder(at("docs"));
    EXPECT_EQ(c.logic.PickKind, ChooserLogic::kFolderClickedOrMoved);
    c.logic.Command1_Click();
    EXPECT_EQ(c.Dir1.path(), at("docs"));
    EXPECT_EQ(c.Dir1.listIndex(), -1);
    EXPECT_EQ(c.File1.path(), at("docs"));
    EXPECT_EQ(c.File1.list(), QStringList{"c.txt"});
    EXPECT_EQ(c.Text1.text(), "*.*");
    EXPECT_EQ(c.form.label1, at("docs"));
    EXPECT_EQ(c.logic.PickKind, ChooserLogic::kFolderClickedOrMoved);
    EXPECT_TRUE(c.form.visible);

    // An ancestor entry works the same way.
    c.clickFolder(root);
    c.logic.Command1_Click();
    EXPECT_EQ(c.Dir1.path(), root);
    EXPECT_EQ(c.File1.list(), kAllInRoot);
    EXPECT_EQ(c.beep.beeps, 0);
}

TEST_F(ChooserTest, OkRightAfterOpeningReopensTheFolder) {
    Chooser& c = open();
    QDir(root).mkdir("new");
    touch("late.txt");
    c.logic.Command1_Click();
    EXPECT_EQ(c.Dir1.path(), root);
    EXPECT_GE(c.folderIndex(at("new")), 0);  // read again
    EXPECT_TRUE(c.File1.list().contains("late.txt"));
    EXPECT_EQ(c.Text1.text(), "*.*");
    EXPECT_EQ(c.logic.PickKind, ChooserLogic::kFolderClickedOrMoved);
    EXPECT_TRUE(c.form.visible);
    EXPECT_EQ(c.FullPath.text(), "");
    EXPECT_EQ(c.beep.beeps, 0);
}

TEST_F(ChooserTest, DoubleClickOnAFolderFollowsWithFilesLabelAndPattern) {
    Chooser& c = open();
    c.clickFolder(at("sub"));
    c.Dir1.openEntry(c.Dir1.listIndex());
    EXPECT_EQ(c.Dir1.path(), at("sub"));
    EXPECT_EQ(c.File1.list(), QStringList{"d.txt"});
    EXPECT_EQ(c.form.label1, at("sub"));
    EXPECT_EQ(c.Text1.text(), "*.*");
    EXPECT_EQ(c.logic.PickKind, ChooserLogic::kFolderClickedOrMoved);
}

TEST_F(ChooserTest, TypeListEntriesSetThePatternAndTouchPickKindOnlyThroughTheNameBox) {
    auto c = std::make_unique<Chooser>(volumes);
    c->FileTypes.addItem("Text Files (*.txt)");
    c->FileTypes.addItem("All Files (*.*)");
    c->show();
    EXPECT_EQ(c->FileTypes.listCount(), 2);  // the caller's entries, no default added
    EXPECT_EQ(c->File1.list(), (QStringList{"a.txt", "b.TXT"}));
    EXPECT_EQ(c->Text1.text(), "*.txt");
    EXPECT_EQ(c->logic.PickKind, ChooserLogic::kFolderClickedOrMoved);

    c->FileTypes.setListIndex(1);  // the name box changes: 0
    EXPECT_EQ(c->File1.list(), kAllInRoot);
    EXPECT_EQ(c->Text1.text(), "*.*");
    EXPECT_EQ(c->logic.PickKind, ChooserLogic::kNameTyped);

    c->clickFolder(at("docs"));
    c->FileTypes.setListIndex(1);  // same pattern, same text: unchanged
    EXPECT_EQ(c->logic.PickKind, ChooserLogic::kFolderClickedOrMoved);
}

TEST_F(ChooserTest, FolderLabelIsShortenedOnlyWhenWiderThan2200Twips) {
    const struct { int width; bool shortened; } cases[] = {{2199, false}, {2200, false}, {2201, true}};
    for (const auto& tc : cases) {
        Chooser& c = open();
        const QString folder = at("docs/deep");
        c.form.measure = [&](const QString& s) { return s == folder ? tc.width : 10; };
        ASSERT_TRUE(c.Dir1.setPath(folder));
        const QString expected = tc.shortened
            ? QDir::toNativeSeparators(QDir::rootPath()) + "..." + QDir::separator() + "deep"
            : folder;
        EXPECT_EQ(c.form.label1, expected) << tc.width;
    }
}

TEST_F(ChooserTest, ShortenedLabelKeepsTheRootOfTheFoldersOwnVolume) {
    volumes.rootList.append(at("vol"));
    Chooser& c = open();
    c.form.measure = [](const QString&) { return 5000; };  // never fits
    ASSERT_TRUE(c.Dir1.setPath(at("vol/inner")));
    EXPECT_EQ(c.form.label1, at("vol") + QDir::separator() + "..." + QDir::separator() + "inner");
}

TEST_F(ChooserTest, ResultInAVolumeRootHasNoDoubledSeparator) {
    const QString top = QDir::toNativeSeparators(QDir::rootPath());
    Chooser& c = open();
    c.type(top);
    c.logic.Command1_Click();
    ASSERT_EQ(c.Dir1.path(), top);
    ASSERT_EQ(c.File1.path(), top);
    if (c.File1.listCount() == 0) GTEST_SKIP() << "no plain file in " << top.toStdString() << " to pick";
    const QString name = c.File1.list().first();
    c.clickFile(name);
    c.logic.Command1_Click();
    EXPECT_EQ(c.FullPath.text(), top + name);
}

TEST_F(ChooserTest, AccessKeysMoveTheFocusOnlyWithAltAlone) {
    const struct { int key; int shift; std::optional<FocusTarget> to; } cases[] = {
        {'N', kAltMask, FocusTarget::Text1},
        {'D', kAltMask, FocusTarget::Dir1},
        {'T', kAltMask, FocusTarget::FileTypes},
        {'V', kAltMask, FocusTarget::Drive1},
        {'N', kAltMask | kShiftMask, std::nullopt},
        {'D', kAltMask | kCtrlMask, std::nullopt},
        {'T', kAltMask | kOtherModifierMask, std::nullopt},
        {'V', 0, std::nullopt},  // released after Alt
        {'X', kAltMask, std::nullopt},
    };
    for (const auto& tc : cases) {
        Chooser& c = open();
        EXPECT_EQ(c.logic.Form_KeyUp(tc.key, tc.shift), tc.to.has_value()) << char(tc.key) << tc.shift;
        if (tc.to) EXPECT_EQ(c.form.focus, std::vector<FocusTarget>{*tc.to});
        else EXPECT_TRUE(c.form.focus.empty());
    }
}

TEST_F(ChooserTest, AnotherVolumeOpensItsFolderAndComingBackReturnsToTheLastOne) {
    volumes.rootList.append(at("vol"));
    Chooser& c = open();
    ASSERT_TRUE(c.Dir1.setPath(at("docs")));
    const int vol = int(c.Drive1.list().indexOf(at("vol")));
    ASSERT_GE(vol, 0);
    c.type("x");
    c.Drive1.setListIndex(vol);
    EXPECT_EQ(c.Dir1.path(), at("vol"));
    EXPECT_EQ(c.File1.list(), QStringList{"e.txt"});
    EXPECT_EQ(c.form.label1, at("vol"));
    EXPECT_EQ(c.Text1.text(), "*.*");
    EXPECT_EQ(c.logic.PickKind, ChooserLogic::kFolderClickedOrMoved);

    c.Drive1.setListIndex(int(c.Drive1.list().indexOf(QDir::toNativeSeparators(QDir::rootPath()))));
    EXPECT_EQ(c.Dir1.path(), at("docs"));
    EXPECT_EQ(c.beep.beeps, 0);

    // A typed folder on the other volume takes the drive list along.
    c.type(at("vol/inner"));
    c.logic.Command1_Click();
    EXPECT_EQ(c.Dir1.path(), at("vol/inner"));
    EXPECT_EQ(c.Drive1.drive(), at("vol"));
}

TEST_F(ChooserTest, UnreadableVolumeBeepsOnceAndKeepsTheLists) {
    volumes.rootList.append(at("nomedia"));  // listed, but there is nothing to read
    Chooser& c = open();
    const int bad = int(c.Drive1.list().indexOf(at("nomedia")));
    ASSERT_GE(bad, 0);
    const QString before = c.Drive1.drive();
    c.Drive1.setListIndex(bad);
    EXPECT_EQ(c.beep.beeps, 1);
    EXPECT_EQ(c.Drive1.drive(), before);
    EXPECT_EQ(c.Dir1.path(), root);
    EXPECT_EQ(c.File1.list(), kAllInRoot);
    EXPECT_TRUE(c.form.visible);
}

TEST_F(ChooserTest, FolderRemovedWhileOpenBeepsOnceAndKeepsTheLists) {
    // A subfolder removed after it was listed, then double-clicked or highlighted and OK'd.
    for (const bool viaOk : {false, true}) {
        QDir(root).mkdir("doomed");
        Chooser& c = open();
        c.clickFolder(at("doomed"));
        ASSERT_TRUE(QDir(at("doomed")).removeRecursively());
        if (viaOk) c.logic.Command1_Click();
        else c.Dir1.openEntry(c.Dir1.listIndex());
        EXPECT_EQ(c.beep.beeps, 1) << "via OK " << viaOk;
        EXPECT_EQ(c.Dir1.path(), root);
        EXPECT_EQ(c.File1.path(), root);
        EXPECT_EQ(c.File1.list(), kAllInRoot);
        EXPECT_TRUE(c.form.visible);
    }
}

TEST_F(ChooserTest, OpenFolderRemovedUnderTheDialogBeepsOnceAndStaysUsable) {
    Chooser& c = open();
    ASSERT_TRUE(c.Dir1.setPath(at("docs/deep")));
    ASSERT_TRUE(QDir(at("docs/deep")).removeRecursively());
    c.logic.Command1_Click();  // re-open the open folder
    EXPECT_EQ(c.beep.beeps, 1);
    EXPECT_EQ(c.Dir1.path(), at("docs/deep"));
    EXPECT_TRUE(c.form.visible);

    // Still usable: an ancestor that exists can be opened.
    c.clickFolder(root);
    c.logic.Command1_Click();
    EXPECT_EQ(c.Dir1.path(), root);
    EXPECT_EQ(c.File1.list(), kAllInRoot);
    EXPECT_EQ(c.beep.beeps, 1);

    // Each failing action beeps once more.
    c.type(at("docs/deep/x.txt"));
    c.logic.Command1_Click();
    EXPECT_EQ(c.beep.beeps, 2);
}

#ifndef _WIN32  // Windows' folder permissions are access lists, which Qt's permission bits do not set
TEST_F(ChooserTest, FolderWithoutPermissionBeepsOnceAndStaysUsable) {
    QDir(root).mkdir("locked");
    ASSERT_TRUE(QFile::setPermissions(at("locked"), QFileDevice::Permissions{}));
    // Root reads every folder: the user is played by "nobody" in a child process. The folders
    // up to the tree must be open to that user.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (QString up = root; !QDir(up).isRoot(); up = QFileInfo(up).path())
        if (up.startsWith(QDir::tempPath() + "/")) {
            ASSERT_EQ(::chmod(QFile::encodeName(up).constData(), 0755), 0);
        }
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
            Chooser& c = open();
            c.clickFolder(at("locked"));
            c.Dir1.openEntry(c.Dir1.listIndex());
            EXPECT_EQ(c.beep.beeps, 1);
            EXPECT_EQ(c.Dir1.path(), root);
            EXPECT_EQ(c.File1.list(), kAllInRoot);
            c.type("a.txt");
            c.logic.Command1_Click();
            EXPECT_EQ(c.FullPath.text(), at("a.txt"));
            std::_Exit(HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    QFile::setPermissions(at("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
#endif

TEST_F(ChooserTest, AFourThousandCharacterPathBeepsOnceAndStaysUsable) {
    QString longPath = root;
    while (longPath.size() < 4000) longPath += QDir::separator() + QString(200, u'x');
    longPath.truncate(4000);
    for (const QString& typed : {longPath, longPath + QDir::separator() + "a.txt", longPath + QDir::separator() + "*.txt"}) {
        Chooser& c = open();
        c.type(typed);
        c.logic.Command1_Click();
        EXPECT_EQ(c.beep.beeps, 1) << typed.size();
        EXPECT_EQ(c.Dir1.path(), root);
        EXPECT_EQ(c.File1.list(), kAllInRoot);
        EXPECT_TRUE(c.form.visible);
        c.type("a.txt");
        c.logic.Command1_Click();
        EXPECT_EQ(c.FullPath.text(), at("a.txt"));
    }
}

// How fast this lists is a benchmark's figure (bench/chooser); here only that all of it is there.
TEST_F(ChooserTest, AFolderOfTenThousandFilesAndAThousandFoldersListsThemAll) {
    QDir(root).mkdir("big");
    QDir big(at("big"));
    for (int k = 0; k < 1000; ++k) ASSERT_TRUE(big.mkdir(QStringLiteral("folder%1").arg(k, 4, 10, QLatin1Char('0'))));
    for (int k = 0; k < 10000; ++k) {
        QFile f(big.filePath(QStringLiteral("file%1.txt").arg(k, 5, 10, QLatin1Char('0'))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Chooser& c = open();
    c.clickFolder(at("big"));
    c.logic.Command1_Click();
    EXPECT_EQ(c.beep.beeps, 0);
    EXPECT_EQ(c.File1.listCount(), 10000);
    EXPECT_EQ(c.Dir1.listCount(), 1000);
    EXPECT_EQ(c.File1.list().first(), "file00000.txt");
    EXPECT_EQ(c.File1.list().last(), "file09999.txt");
    c.type("file09999.txt");
    c.logic.Command1_Click();
    EXPECT_EQ(c.FullPath.text(), at("big/file09999.txt"));
}

#ifndef _WIN32  // names that differ only in case, symbolic links and FIFOs: Linux's file systems
// Names that differ only in case come in the order of their code points, upper case first, and
// links count as what they lead to.
TEST_F(ChooserTest, ListsSortRegardlessOfCaseTellFoldersByWhatLinksLeadToAndMatchPatternsAnyCase) {
    QDir(root).mkpath("mix/sub");
    QDir(root).mkpath("mix/Sub");
    QDir(root).mkpath("mix/.hdir");
    for (const char* name : {"mix/b", "mix/B", "mix/a.txt", "mix/A.TXT", "mix/_x", "mix/Z", "mix/\u00e9", "mix/\u00c9",
                             "mix/10", "mix/9", "mix/~", "mix/.hidden"})
        touch(name);
    const QByteArray mix = QFile::encodeName(at("mix"));
    ASSERT_EQ(::symlink("sub", (mix + "/linkdir").constData()), 0);
    ASSERT_EQ(::symlink("nowhere", (mix + "/broken").constData()), 0);
    ASSERT_EQ(::mkfifo((mix + "/pipe").constData(), 0644), 0);
    ASSERT_EQ(::symlink("pipe", (mix + "/linkpipe").constData()), 0);
    // A name that is not UTF-8 could not be handed on as a path: it is left out.
    const int odd = ::open((mix + "/\xff.txt").constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(odd, 0);
    ::close(odd);

    Chooser& c = open();
    ASSERT_TRUE(c.Dir1.setPath(at("mix")));
    EXPECT_EQ(c.File1.path(), at("mix"));
    EXPECT_EQ(c.File1.list(), (QStringList{"10", "9", "_x", "A.TXT", "a.txt", "B", "b", "broken", "linkpipe", "pipe", "Z",
                                           "~", "\u00c9", "\u00e9"}));
    EXPECT_EQ(c.Dir1.listCount(), 3);
    EXPECT_EQ(c.Dir1.list(0), at("mix/linkdir"));
    EXPECT_EQ(c.Dir1.list(1), at("mix/Sub"));
    EXPECT_EQ(c.Dir1.list(2), at("mix/sub"));

    const struct { const char* pattern; QStringList files; } cases[] = {
        {"*.TXT", {"A.TXT", "a.txt"}},
        {"[ab]*", {"A.TXT", "a.txt", "B", "b", "broken"}},
        {"?", {"9", "B", "b", "Z", "~", "\u00c9", "\u00e9"}},
        {"*.txt;_*", {"_x", "A.TXT", "a.txt"}},
        {"*.*", c.File1.list()},
        {"nothing*", {}},
    };
    for (const auto& tc : cases) {
        ASSERT_TRUE(c.File1.setPattern(tc.pattern)) << tc.pattern;
        EXPECT_EQ(c.File1.list(), tc.files) << tc.pattern;
    }
    EXPECT_EQ(c.beep.beeps, 0);
}
#endif

// While a big folder is read the dialog takes the user's next click at once. The click is a
// new action: the listing it interrupts is given up, changes nothing and says nothing, and the
// steps of the action that waited for it are left out.
class SlowListing : public ChooserTest {
protected:
    void TearDown() override {
        FolderReads::shared().setReader({});
        ChooserTest::TearDown();
    }
    // From now on a read ends only when it is given up.
    static void readsNeverEnd() {
        FolderReads::shared().setReader([](const QString& folder, const std::atomic<bool>& cancelled) {
            while (!cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return readFolder(folder, &cancelled);
        });
    }
    // Runs `click` from the event loop while `action` waits for a listing.
    static void clickDuring(const std::function<void()>& action, const std::function<void()>& click) {
        bool clicked = false;
        QTimer::singleShot(0, [&] {
            clicked = true;
            click();
        });
        action();
        EXPECT_TRUE(clicked) << "the event loop did not run while the folder was read";
    }
};

TEST_F(SlowListing, CancelDuringTheListingClosesAtOnceAndLeavesTheLists) {
    Chooser& c = open();
    readsNeverEnd();
    c.type(at("docs"));
    clickDuring([&] { c.logic.Command1_Click(); }, [&] {
        c.logic.Command2_Click();
        EXPECT_FALSE(c.form.visible) << "Cancel waited for the listing";
    });
    EXPECT_EQ(c.beep.beeps, 0);
    EXPECT_EQ(c.FullPath.text(), "");
    EXPECT_EQ(c.form.hides, 1);
    EXPECT_EQ(c.File1.path(), root);
    EXPECT_EQ(c.File1.list(), kAllInRoot);
    EXPECT_EQ(c.Dir1.path(), root);
    EXPECT_EQ(c.Text1.text(), at("docs"));

    // The next use starts where the lists were.
    FolderReads::shared().setReader({});
    c.show();
    EXPECT_EQ(c.Dir1.path(), root);
    EXPECT_EQ(c.File1.list(), kAllInRoot);
    EXPECT_EQ(c.Text1.text(), "*.*");
}

TEST_F(SlowListing, AFileClickedDuringTheListingIsWhatOkThenAccepts) {
    Chooser& c = open();
    readsNeverEnd();
    c.clickFolder(at("docs"));
    // OK on the folder: while the folder is read, a file of the list still shown is clicked.
    clickDuring([&] { c.logic.Command1_Click(); }, [&] { c.clickFile("b.TXT"); });
    EXPECT_EQ(c.beep.beeps, 0);
    EXPECT_EQ(c.Dir1.path(), root);
    EXPECT_EQ(c.File1.path(), root);
    EXPECT_EQ(c.Text1.text(), "b.TXT");  // not put back to the pattern by the given-up action
    EXPECT_EQ(c.logic.PickKind, ChooserLogic::kFileClicked);
    EXPECT_TRUE(c.form.visible);

    FolderReads::shared().setReader({});
    c.logic.Command1_Click();
    EXPECT_EQ(c.FullPath.text(), at("b.TXT"));
    EXPECT_FALSE(c.form.visible);
}

TEST_F(SlowListing, AListingThatEndsUndisturbedActsAsAQuickOne) {
    Chooser& c = open();
    FolderReads::shared().setReader([](const QString& folder, const std::atomic<bool>& cancelled) {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        return readFolder(folder, &cancelled);
    });
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(5);
    c.type(at("docs"));
    c.logic.Command1_Click();
    EXPECT_GT(ticks, 0) << "the event loop did not run while the folder was read";
    EXPECT_EQ(c.Dir1.path(), at("docs"));
    EXPECT_EQ(c.File1.path(), at("docs"));
    EXPECT_EQ(c.File1.list(), QStringList{"c.txt"});
    EXPECT_EQ(c.Text1.text(), "*.*");
    EXPECT_EQ(c.form.label1, at("docs"));
    EXPECT_EQ(c.logic.PickKind, ChooserLogic::kFolderClickedOrMoved);
    EXPECT_EQ(c.beep.beeps, 0);
}

}  // namespace
}  // namespace chooser_test
