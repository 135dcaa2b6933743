#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "engine/play_morse.h"
#include "filechooser/path_rules.h"
#include "practice/self_test.h"
#include "practice/text_file.h"
#include "shell/help/help_viewer.h"
#include "shell/help/common_dialog.h"
#include "shell/help/help_file.h"
#include "support/captured_log.h"
#include "support/qt_printers.h"
#include "support/test_window.h"

namespace {

TEST(HelpFilePath, OneSeparatorBeforeTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/Dittleyhelp.html"},
        {"/opt/dittley", "/opt/dittley/Dittleyhelp.html"},
        {"/opt/dittley/", "/opt/dittley/Dittleyhelp.html"},
    };
    for (const auto& [folder, path] : cases)
        EXPECT_EQ(QDir::fromNativeSeparators(shell::composeHelpFilePath(folder)), path) << folder;
}

// A build tree has the help beside the program; an installation under any prefix has it in
// share/dittley beside bin/. Beside the program wins; with neither, the viewer is sent the path
// beside the program and names that file.
TEST(HelpFileLookup, BesideTheProgramThenTheInstalledDataFolder) {
    struct Case {
        const char* program;
        QStringList files;
        const char* found;
    };
    const Case cases[] = {
        {"/home/ham/dittley/build", {"/home/ham/dittley/build/Dittleyhelp.html"},
         "/home/ham/dittley/build/Dittleyhelp.html"},
        {"/usr/bin", {"/usr/share/dittley/Dittleyhelp.html"}, "/usr/share/dittley/Dittleyhelp.html"},
        {"/opt/ham/bin/", {"/opt/ham/share/dittley/Dittleyhelp.html"}, "/opt/ham/share/dittley/Dittleyhelp.html"},
        {"/usr/bin", {"/usr/bin/Dittleyhelp.html", "/usr/share/dittley/Dittleyhelp.html"}, "/usr/bin/Dittleyhelp.html"},
        {"/usr/bin", {}, "/usr/bin/Dittleyhelp.html"},
        {"/usr/bin", {"/usr/share/Dittleyhelp.html", "/usr/bin/share/dittley/Dittleyhelp.html"},
         "/usr/bin/Dittleyhelp.html"},
        {"/", {"/Dittleyhelp.html"}, "/Dittleyhelp.html"},
    };
    for (const Case& c : cases) {
        QStringList asked;
        const QString found = shell::locateHelpFile(c.program, "../share/dittley", [&](const QString& path) {
            asked << path;
            return c.files.contains(QDir::fromNativeSeparators(path));
        });
        EXPECT_EQ(QDir::fromNativeSeparators(found), c.found) << c.program << " with " << c.files.join(", ").toStdString();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.first(), shell::composeHelpFilePath(c.program)) << "beside the program is asked first";
    }
}

// The real lookup on real folders: an installed layout with a program in bin/.
TEST(HelpFileLookup, FindsTheFileInAnInstalledTree) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath("usr/bin"));
    ASSERT_TRUE(QDir(root.path()).mkpath("usr/share/dittley"));
    const QString help = root.filePath("usr/share/dittley/Dittleyhelp.html");
    QFile f(help);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const auto isFile = [](const QString& p) { return QFileInfo(p).isFile(); };
    EXPECT_EQ(shell::locateHelpFile(root.filePath("usr/bin"), "../share/dittley", isFile), QDir::toNativeSeparators(help));
    // A folder of that name beside the program is not a help file.
    ASSERT_TRUE(QDir(root.path()).mkpath("usr/bin/Dittleyhelp.html"));
    EXPECT_EQ(shell::locateHelpFile(root.filePath("usr/bin"), "../share/dittley", isFile), QDir::toNativeSeparators(help));
}

// A help file long enough to scroll, with its contents at the top.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("Dittleyhelp.html");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray html = "<html><body><h1><a name=\"contents\"></a>Contents</h1>"
                          "<p><a href=\"#middle\">Middle</a></p><p><a href=\"#end\">End</a></p>";
        for (int i = 0; i < 100; ++i) html += "<p>Line " + QByteArray::number(i) + "</p>";
        html += "<h2><a name=\"middle\"></a>The middle</h2>";
        for (int i = 100; i < 200; ++i) html += "<p>Line " + QByteArray::number(i) + "</p>";
        html += "<h2><a name=\"end\"></a>The end</h2><p><a href=\"#middle\">Back to the middle</a></p></body></html>";
        f.write(html);
    }
    void send(int command) {
        dialog.setHelpCommand(command);
        dialog.setAction(shell::CommonDialog::kActionHelp);
    }
    QScrollBar* scroll() { return viewer.browser()->verticalScrollBar(); }

    QTemporaryDir dir;
    QString path;
    QWidget owner;
    shell::BrowserHelpViewer viewer;
    shell::CommonDialog dialog{&owner, &viewer};
};

TEST_F(Viewer, ContentsOpensAModelessViewerAtTheContents) {
    dialog.setHelpFile(path);
    send(shell::kHelpContents);
    ASSERT_NE(viewer.window(), nullptr);
    EXPECT_TRUE(viewer.window()->isVisible());
    EXPECT_TRUE(viewer.browser()->toPlainText().startsWith("Contents"));
    EXPECT_EQ(scroll()->value(), 0);
    EXPECT_EQ(viewer.window()->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Viewer, SecondContentsReturnsToTheContentsInTheSameWindow) {
    dialog.setHelpFile(path);
    send(shell::kHelpContents);
    QWidget* first = viewer.window();
    viewer.browser()->setSource(QUrl(QStringLiteral("#end")));
    ASSERT_GT(scroll()->value(), 0);
    send(shell::kHelpContents);
    EXPECT_EQ(viewer.window(), first);
    EXPECT_EQ(scroll()->value(), 0);
}

// The viewer opens over its owner, but wholly on the screen, wherever the owner is.
TEST_F(Viewer, OpensWhollyOnTheScreenOverItsOwner) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case { const char* what; QPoint ownerCentre; };
    const Case cases[] = {
        {"owner in the middle", screen.center()},
        {"owner at the bottom right", screen.bottomRight()},
        {"owner at the top left", screen.topLeft()},
    };
    dialog.setHelpFile(path);
    owner.resize(300, 200);
    for (const Case& c : cases) {
        owner.move(c.ownerCentre - QPoint(150, 100));
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        send(shell::kHelpContents);
        QWidget* window = viewer.window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(screen.contains(window->frameGeometry()))
            << c.what << ": " << testing::PrintToString(window->frameGeometry()) << " on " << testing::PrintToString(screen);
        if (screen.contains(owner.frameGeometry())) {
            const QPoint off = window->frameGeometry().center() - owner.frameGeometry().center();
            EXPECT_LE(off.manhattanLength(), 2) << c.what << ": centred off by " << testing::PrintToString(off);
        }
        send(shell::kHelpQuit);
    }
}

// A link within the page brings its section into view, by mouse and by Tab + Enter, from the
// top and from further down, and the caret a screen reader follows goes there with it.
TEST_F(Viewer, ALinkWithinThePageBringsItsSectionIntoView) {
    // Key 0 is a click; Tab and Shift+Tab select the first and the last link, Enter follows it.
    struct Case { const char* what; int key; bool fromTheEnd; const char* link; const char* section; };
    const Case cases[] = {
        {"click from the top", 0, false, "End", "The end"},
        {"Tab + Enter from the top", Qt::Key_Tab, false, "Middle", "The middle"},
        {"click from the end", 0, true, "Back to the middle", "The middle"},
        {"Shift+Tab + Enter from the end", Qt::Key_Backtab, true, "Back to the middle", "The middle"},
    };
    dialog.setHelpFile(path);
    for (const Case& c : cases) {
        send(shell::kHelpContents);
        QTextBrowser* page = viewer.browser();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.window()));
        page->setFocus();
        if (c.fromTheEnd) {
            page->setSource(QUrl(QStringLiteral("#end")));
            ASSERT_GT(scroll()->value(), 0) << c.what;
        }
        const QTextCursor link = page->document()->find(QString::fromLatin1(c.link), page->textCursor());
        ASSERT_FALSE(link.isNull()) << c.what;
        if (c.key == 0) {
            QTextCursor inLink = link;
            inLink.setPosition(link.selectionStart() + 1);
            const QRect at = page->cursorRect(inLink);
            ASSERT_TRUE(page->viewport()->rect().contains(at.center())) << c.what;
            QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, at.center());
        } else {
            QTest::keyClick(page, static_cast<Qt::Key>(c.key));
            ASSERT_EQ(page->textCursor().selectedText().toStdString(), c.link) << c.what;
            QTest::keyClick(page, Qt::Key_Return);
        }
        QTest::qWait(20);  // nothing that comes after the link may take the view back
        const QTextCursor section = page->document()->find(QString::fromLatin1(c.section));
        const QRect where = page->cursorRect(section);
        EXPECT_GE(where.top(), 0) << c.what << ", scrolled to " << scroll()->value();
        EXPECT_LE(where.bottom(), page->viewport()->height()) << c.what << ", scrolled to " << scroll()->value();
        EXPECT_EQ(page->textCursor().position(), section.selectionStart()) << c.what;
    }
}

// Every link of the shipped help leads to an anchor of its own page and brings it into view.
TEST_F(Viewer, EveryLinkOfTheShippedHelpBringsItsSectionIntoView) {
    dialog.setHelpFile(QStringLiteral(DITTLEY_BUILT_HELP_FILE));
    send(shell::kHelpContents);
    QTextBrowser* page = viewer.browser();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.window()));
    QStringList links;
    for (QTextBlock block = page->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor() && !it.fragment().charFormat().anchorHref().isEmpty())
                links << it.fragment().charFormat().anchorHref();
    links.removeDuplicates();
    ASSERT_GE(links.size(), 16);  // the contents alone have 16
    for (const QString& link : links) {
        ASSERT_TRUE(link.startsWith('#')) << link.toStdString();
        scroll()->setValue(link == QStringLiteral("#contents") ? scroll()->maximum() : 0);
        page->setSource(QUrl(link));
        const QTextCursor caret = page->textCursor();
        QTextCursor first = caret;  // a cursor's format is that of the character before it
        first.movePosition(QTextCursor::NextCharacter);
        EXPECT_TRUE(first.charFormat().anchorNames().contains(link.mid(1))) << link.toStdString() << ": the caret is not on its anchor";
        const QRect where = page->cursorRect(caret);
        EXPECT_GE(where.top(), 0) << link.toStdString();
        EXPECT_LE(where.bottom(), page->viewport()->height()) << link.toStdString();
    }
}

TEST_F(Viewer, QuitClosesTheViewerAndIsHarmlessWhenNoneIsOpen) {
    dialog.setHelpFile(path);
    send(shell::kHelpQuit);
    EXPECT_EQ(viewer.window(), nullptr);
    send(shell::kHelpContents);
    QPointer<QWidget> window = viewer.window();
    send(shell::kHelpQuit);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(viewer.window(), nullptr);
}

TEST_F(Viewer, MissingFileGetsTheViewersOwnMessage) {
    const fakes::CapturedLog log("dittley.help");
    dialog.setHelpFile(dir.filePath("nothing-here.html"));
    send(shell::kHelpContents);
    ASSERT_EQ(log.lines().size(), 1);
    // In the system's own words ("No such file or directory" on Linux).
    QFile missing(dir.filePath("nothing-here.html"));
    ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.lines()[0].contains(dir.filePath("nothing-here.html")) && log.lines()[0].contains(missing.errorString()))
        << log.lines()[0].toStdString();
    ASSERT_NE(viewer.window(), nullptr);
    const QString shown = viewer.browser()->toPlainText();
    EXPECT_TRUE(shown.contains("could not be opened")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("nothing-here.html"));
    // The file appearing later is shown at the next request.
    QFile::copy(path, dir.filePath("nothing-here.html"));
    send(shell::kHelpContents);
    EXPECT_TRUE(viewer.browser()->toPlainText().startsWith("Contents"));
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(MainWindowHelp, ContentsSendsCommandThreeWithTheFileBesideTheProgram) {
    fakes::TestWindow t;
    t.item("Main_Help")->trigger();
    ASSERT_EQ(t.help.calls.size(), 1u);
    const fakes::HelpCall& call = t.help.calls[0];
    EXPECT_EQ(call.owner, t.w.get());
    EXPECT_EQ(call.command, 3);
    EXPECT_EQ(call.data, 0u);
    EXPECT_EQ(call.file, shell::composeHelpFilePath(QCoreApplication::applicationDirPath()));
    EXPECT_EQ(call.file, t.shared().HelpFilePath);
}

TEST(MainWindowHelp, QuitSendsCommandTwoWhetherOrNotHelpWasOpened) {
    for (bool opened : {false, true}) {
        fakes::TestWindow t;
        if (opened) t.item("Main_Help")->trigger();
        t.item("Exit_DittleyFrm")->trigger();
        ASSERT_FALSE(t.help.calls.empty());
        EXPECT_EQ(t.help.calls.back().command, 2) << opened;
        EXPECT_EQ(t.help.calls.size(), opened ? 2u : 1u);
        EXPECT_EQ(t.ends, 1);
    }
}

TEST(MainWindowHelp, F1DoesNothing) {
    fakes::TestWindow t;
    const int windows = QApplication::topLevelWidgets().size();
    for (QWidget* w : {static_cast<QWidget*>(t.textBox("TxtMessage")), static_cast<QWidget*>(t.button("Playit")),
                       static_cast<QWidget*>(t.w.get())})
        QTest::keyClick(w, Qt::Key_F1);
    QTest::qWait(10);
    EXPECT_TRUE(t.help.calls.empty());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The help shipped beside the program, as its viewer shows it.
QString builtHelpText() {
    QFile f(QStringLiteral(DITTLEY_BUILT_HELP_FILE));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << DITTLEY_BUILT_HELP_FILE;
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(f.readAll()));
    return doc.toPlainText();
}

// The help shipped beside the program has its contents first and names every control.
TEST(HelpFile, BesideTheProgramWithContentsAndEveryControl) {
    const QString text = builtHelpText();
    EXPECT_LT(text.indexOf("Contents"), text.indexOf("Starting Dittley"));

    fakes::TestWindow t;
    QStringList captions;
    for (QAbstractButton* b : t->findChildren<QAbstractButton*>()) captions << b->text();
    for (QLabel* l : t->findChildren<QLabel*>()) captions << l->text();
    for (QAction* a : t->findChildren<QAction*>()) captions << a->text();
    captions << "Hide File";
    for (QString caption : captions) {
        caption = caption.remove('&').remove(':').trimmed();
        if (caption.isEmpty() || caption.startsWith("Enter or change") || caption == "None") continue;
        EXPECT_TRUE(text.contains(caption, Qt::CaseInsensitive)) << caption.toStdString();
    }
}

// What the help puts in quotation marks (“ ”) is a text the program itself shows, word for word,
// and it quotes every text the play status can read; no text is quoted any other way.
TEST(HelpFile, QuotesTheProgramsOwnTextsAndEveryPlayStatus) {
    const QString text = builtHelpText();
    fakes::TestWindow t;
    QStringList own = {practice::kSelectTextFileCaption, QString::fromLatin1(filechooser::kAllFilesEntry),
                       practice::kEnterLetter, practice::kEnterCodeFor.trimmed(), practice::kCorrectAnswerIs.trimmed(),
                       practice::kIncorrectAnswerIs.trimmed()};
    const QStringList statuses = {practice::kFileStatusAtStartUp, practice::kNotPlaying, engine::kPlayingTextFile,
                                  engine::kPaused, practice::kFinishedPlayingTextFile, practice::kNoFileIsLoaded};
    own << statuses;
    for (QAbstractButton* b : t->findChildren<QAbstractButton*>()) own << b->text().remove('&');
    for (QLabel* l : t->findChildren<QLabel*>()) own << l->text();
    for (QAction* a : t->findChildren<QAction*>()) own << a->text().remove('&');

    static const QRegularExpression quote(QStringLiteral("“([^”]*)”"));
    QStringList quoted;
    for (auto it = quote.globalMatch(text); it.hasNext();) quoted << it.next().captured(1);
    for (const QString& q : quoted) EXPECT_TRUE(own.contains(q)) << "the program never shows “" << q.toStdString() << "”";
    for (const QString& status : statuses) EXPECT_TRUE(quoted.contains(status)) << status.toStdString();
    const QString unquoted = QString(text).remove(quote);
    EXPECT_FALSE(unquoted.contains('"')) << "a text in straight quotation marks";
}

}  // namespace
