#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "shell/help/help_viewer.h"
#include "shell/help/common_dialog.h"
#include "shell/help/help_file.h"
#include "support/captured_log.h"
#include "support/test_window.h"

namespace {

TEST(HelpFilePath, OneSeparatorBeforeTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/Dittleyhelp.html"},
        {"/opt/dittley", "/opt/dittley/Dittleyhelp.html"},
        {"/opt/dittley/", "/opt/dittley/Dittleyhelp.html"},
    };
    for (const auto& [folder, path] : cases) EXPECT_EQ(shell::composeHelpFilePath(folder), path) << folder;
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
            return c.files.contains(path);
        });
        EXPECT_EQ(found, c.found) << c.program << " with " << c.files.join(", ").toStdString();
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
    EXPECT_EQ(shell::locateHelpFile(root.filePath("usr/bin"), "../share/dittley", isFile), help);
    // A folder of that name beside the program is not a help file.
    ASSERT_TRUE(QDir(root.path()).mkpath("usr/bin/Dittleyhelp.html"));
    EXPECT_EQ(shell::locateHelpFile(root.filePath("usr/bin"), "../share/dittley", isFile), help);
}

// A help file long enough to scroll, with its contents at the top.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("Dittleyhelp.html");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray html = "<html><body><h1><a name=\"contents\"></a>Contents</h1><a href=\"#end\">End</a>";
        for (int i = 0; i < 200; ++i) html += "<p>Line " + QByteArray::number(i) + "</p>";
        html += "<h2><a name=\"end\"></a>The end</h2></body></html>";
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
    viewer.browser()->scrollToAnchor("end");
    QTRY_VERIFY(scroll()->value() > 0);
    send(shell::kHelpContents);
    EXPECT_EQ(viewer.window(), first);
    EXPECT_EQ(scroll()->value(), 0);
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
    EXPECT_TRUE(log.lines()[0].contains(dir.filePath("nothing-here.html")) && log.lines()[0].contains("No such file"))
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

// The help shipped beside the program has its contents first and names every control.
TEST(HelpFile, BesideTheProgramWithContentsAndEveryControl) {
    QFile f(QStringLiteral(DITTLEY_BUILT_HELP_FILE));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << DITTLEY_BUILT_HELP_FILE;
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(f.readAll()));
    const QString text = doc.toPlainText();
    EXPECT_LT(text.indexOf("Contents"), text.indexOf("Starting Dittley"));

    fakes::TestWindow t;
    QStringList captions;
    for (QAbstractButton* b : t->findChildren<QAbstractButton*>()) captions << b->text();
    for (QLabel* l : t->findChildren<QLabel*>()) captions << l->text();
    for (QAction* a : t->findChildren<QAction*>()) captions << a->text();
    captions << "Hide File";
    for (QString caption : captions) {
        caption = caption.remove('&').remove(':').trimmed();
        if (caption.isEmpty() || caption.startsWith("Enter or change") || caption == "None" ||
            caption.startsWith("No file loaded"))
            continue;
        EXPECT_TRUE(text.contains(caption, Qt::CaseInsensitive)) << caption.toStdString();
    }
}

}  // namespace
