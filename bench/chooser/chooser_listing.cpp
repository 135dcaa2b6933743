// How long the file chooser takes in a folder of many entries (10,000 files and 1,000 folders
// by default): from the typed folder path and Enter until both lists show it, from the start of
// a use until the dialog shows that folder, and one pass of scrolling through each list.
// The target is a second for each listing.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "filechooser/get_file_frm.h"

namespace {

// One pass from the first page to the last, each page drawn; the list may scroll either way.
double scrollThrough(QAbstractScrollArea& list, int& pages) {
    QElapsedTimer t;
    t.start();
    QScrollBar* bar = list.verticalScrollBar();
    if (bar->maximum() == bar->minimum()) bar = list.horizontalScrollBar();
    pages = 0;
    for (int v = bar->minimum(); v <= bar->maximum(); v += std::max(1, bar->pageStep())) {
        bar->setValue(v);
        list.viewport()->repaint();
        ++pages;
    }
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 1000;

    QTemporaryDir tmp;
    const QString big = QDir(tmp.path()).filePath("big");
    QDir().mkpath(big);
    for (int k = 0; k < folders; ++k) QDir(big).mkdir(QStringLiteral("folder%1").arg(k, 5, 10, QLatin1Char('0')));
    for (int k = 0; k < files; ++k) QFile(QDir(big).filePath(QStringLiteral("file%1.txt").arg(k, 6, 10, QLatin1Char('0')))).open(QIODevice::WriteOnly);
    QDir::setCurrent(tmp.path());

    double typedMs = 0, fileScrollMs = 0, dirScrollMs = 0, reopenMs = 0;
    int fileRows = 0, dirRows = 0, filePages = 0, dirPages = 0;
    QElapsedTimer t;
    // First use: starts in the small parent; the big folder is typed and entered.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<filechooser::GetFileFrm*>(QApplication::activeModalWidget());
        d->Text1->selectAll();
        QTest::keyClicks(d->Text1, big);
        t.start();
        QTest::keyClick(d->Text1, Qt::Key_Return);
        QApplication::processEvents();  // the lists lay their items out in the event loop
        d->File1->viewport()->repaint();
        d->Dir1->viewport()->repaint();
        typedMs = t.nsecsElapsed() / 1e6;
        fileRows = d->File1->count();
        dirRows = d->Dir1->count();
        fileScrollMs = scrollThrough(*d->File1, filePages);
        dirScrollMs = scrollThrough(*d->Dir1, dirPages);
        d->Command2->click();
    });
    filechooser::chooseFile(nullptr, QStringLiteral("select a text file"));
    // Second use: the dialog opens in the big folder, where the first one ended.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<filechooser::GetFileFrm*>(QApplication::activeModalWidget());
        QApplication::processEvents();
        d->File1->viewport()->repaint();
        reopenMs = t.nsecsElapsed() / 1e6;
        d->Command2->click();
    });
    t.start();
    filechooser::chooseFile(nullptr, QStringLiteral("select a text file"));

    std::printf("chooser in a folder of %d files and %d folders (lists: %d files, %d folder rows)\n", files, folders,
                fileRows, dirRows);
    std::printf("  typed folder path + Enter until both lists are drawn: %8.1f ms  (target 1000)\n", typedMs);
    std::printf("  a new use, opening in that folder, until shown:       %8.1f ms  (target 1000)\n", reopenMs);
    std::printf("  scrolling through the file list, %5d pages drawn:    %8.1f ms\n", filePages, fileScrollMs);
    std::printf("  scrolling through the folder list, %5d pages drawn:  %8.1f ms\n", dirPages, dirScrollMs);
    return fileRows == files && dirRows >= folders ? 0 : 1;
}
