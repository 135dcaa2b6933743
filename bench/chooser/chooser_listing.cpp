// How the file chooser copes with a folder of many entries, beside `ls` of the same folder in
// the same run: from the typed folder path and Enter until both lists show it; the longest any
// event (a click) waits meanwhile; how soon Cancel clicked halfway through a listing is taken;
// from the start of a use until the dialog shows that folder; the resident size the lists keep
// per file; and one pass of scrolling through each list.
// Without arguments it measures 10,000 and 100,000 files (with 1,000 folders), each in a
// process of its own so that one size's memory does not count for the other.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "filechooser/get_file_frm.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::char_traits<char>::length(field));
    return 0;
}
long residentKb() { return statusKb("VmRSS:"); }
long peakKb() { return statusKb("VmHWM:"); }

// `ls <folder>` to /dev/null, as a user would time it: process start included.
double lsMs(const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"ls", folder.c_str(), nullptr};
    const auto t = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ls", &actions, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = msSince(t);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// Events posted from another thread every few milliseconds, as clicks arrive from the window
// system: how long each waited until the event loop took it.
class Probe : public QObject {
public:
    struct Posted : QEvent {
        Posted(Clock::time_point at, std::function<void(double)> then)
            : QEvent(QEvent::User), at(at), then(std::move(then)) {}
        Clock::time_point at;
        std::function<void(double waitedMs)> then;
    };
    double longestWaitMs = 0;

    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        auto* p = static_cast<Posted*>(e);
        const double waited = msSince(p->at);
        longestWaitMs = std::max(longestWaitMs, waited);
        if (p->then) p->then(waited);
        return true;
    }
    // Posts one event every `everyMs` until stop(); and `once`, if given, at `onceAfterMs`.
    void start(int everyMs, double onceAfterMs = -1, std::function<void(double)> once = {}) {
        m_running = true;
        m_thread = std::thread([this, everyMs, onceAfterMs, once] {
            const auto begin = Clock::now();
            bool sent = onceAfterMs < 0;
            while (m_running) {
                std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
                if (!sent && msSince(begin) >= onceAfterMs) {
                    sent = true;
                    QCoreApplication::postEvent(this, new Posted(Clock::now(), once));
                } else {
                    QCoreApplication::postEvent(this, new Posted(Clock::now(), {}));
                }
            }
        });
    }
    void stop() {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
        QCoreApplication::sendPostedEvents(this);
    }

private:
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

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

// Runs `inside` in the shown dialog once its modal loop runs: a use that opens in a big folder
// lets events run while it prepares its lists, before that loop.
void whenShown(const std::function<void(filechooser::GetFileFrm&)>& inside) {
    QTimer::singleShot(0, [inside] {
        auto* d = qobject_cast<filechooser::GetFileFrm*>(QApplication::activeModalWidget());
        if (d == nullptr || QThread::currentThread()->loopLevel() == 0) return whenShown(inside);
        inside(*d);
    });
}

void type(filechooser::GetFileFrm& d, const QString& text) {
    d.Text1->selectAll();
    QTest::keyClicks(d.Text1, text);
}

void drawLists(filechooser::GetFileFrm& d) {
    QApplication::processEvents();  // the lists lay their items out in the event loop
    d.File1->viewport()->repaint();
    d.Dir1->viewport()->repaint();
}

int measure(int files, int folders) {
    QTemporaryDir tmp;
    const QString big = QDir(tmp.path()).filePath("big");
    QDir().mkpath(big);
    for (int k = 0; k < folders; ++k) QDir(big).mkdir(QStringLiteral("folder%1").arg(k, 5, 10, QLatin1Char('0')));
    for (int k = 0; k < files; ++k)
        QFile(QDir(big).filePath(QStringLiteral("file%1.txt").arg(k, 6, 10, QLatin1Char('0')))).open(QIODevice::WriteOnly);
    // What the chooser takes anyway, drawing lists at all, is measured with a small folder shown.
    const QString small = QDir(tmp.path()).filePath("small");
    QDir().mkpath(small);
    for (int k = 0; k < 10; ++k) QDir(small).mkdir(QStringLiteral("folder%1").arg(k, 5, 10, QLatin1Char('0')));
    for (int k = 0; k < 100; ++k)
        QFile(QDir(small).filePath(QStringLiteral("file%1.txt").arg(k, 6, 10, QLatin1Char('0')))).open(QIODevice::WriteOnly);
    QDir::setCurrent(tmp.path());
    const std::string bigPath = QFile::encodeName(big).toStdString();

    std::vector<double> ls;
    for (int k = 0; k < 5; ++k) ls.push_back(lsMs(bigPath));

    constexpr int kListings = 5;
    std::vector<double> typed;
    double longestWait = 0, cancelTaken = -1, cancelHidden = -1, cancelReturned = -1, reopenMs = 0;
    double fileScrollMs = 0, dirScrollMs = 0;
    int fileRows = 0, dirRows = 0, filePages = 0, dirPages = 0;
    long before = 0, listed = 0, closed = 0, reopened = 0;
    Probe probe;

    // First use: starts in the parent; the big folder is typed and entered, several times, each
    // time from the small one.
    whenShown([&](filechooser::GetFileFrm& d) {
        type(d, small);
        QTest::keyClick(d.Text1, Qt::Key_Return);
        drawLists(d);
        int pages = 0;
        scrollThrough(*d.File1, pages);
        ::malloc_trim(0);
        before = residentKb();
        for (int k = 0; k < kListings; ++k) {
            type(d, small);
            QTest::keyClick(d.Text1, Qt::Key_Return);
            drawLists(d);
            type(d, big);
            probe.start(5);
            const auto t = Clock::now();
            QTest::keyClick(d.Text1, Qt::Key_Return);
            drawLists(d);
            typed.push_back(msSince(t));
            probe.stop();
        }
        longestWait = probe.longestWaitMs;
        listed = residentKb();
        fileRows = d.File1->count();
        dirRows = d.Dir1->count();
        fileScrollMs = scrollThrough(*d.File1, filePages);
        dirScrollMs = scrollThrough(*d.Dir1, dirPages);
        d.Command2->click();
    });
    filechooser::chooseFile(nullptr, QStringLiteral("select a text file"));
    closed = residentKb();

    // Second use: opens in the big folder, where the first one ended; then Cancel is clicked
    // halfway through a listing of it.
    const auto started = Clock::now();
    whenShown([&](filechooser::GetFileFrm& d) {
        drawLists(d);
        reopenMs = msSince(started);
        reopened = residentKb();
        type(d, small);
        QTest::keyClick(d.Text1, Qt::Key_Return);
        type(d, big);
        Clock::time_point clicked;
        probe.start(5, median(typed) / 2, [&](double waited) {
            // Posted at the moment the click arrives; taken when the event loop gets to it.
            cancelTaken = waited;
            clicked = Clock::now();
            d.Command2->click();
            if (d.isHidden()) cancelHidden = msSince(clicked);
        });
        QTest::keyClick(d.Text1, Qt::Key_Return);
        if (clicked != Clock::time_point{}) cancelReturned = msSince(clicked);
        probe.stop();
        if (d.isVisible()) d.Command2->click();  // the listing was over before the click came
    });
    filechooser::chooseFile(nullptr, QStringLiteral("select a text file"));

    for (int k = 0; k < 5; ++k) ls.push_back(lsMs(bigPath));
    const double lsMedian = median(ls);
    const double typedMedian = median(typed);
    auto perFile = [files](long kb) { return kb * 1024.0 / files; };

    std::printf("chooser in a folder of %d files and %d folders (lists: %d files, %d folder rows)\n", files, folders,
                fileRows, dirRows);
    std::printf("  ls of that folder, median of %zu (%.1f .. %.1f ms):              %8.1f ms\n", ls.size(),
                *std::min_element(ls.begin(), ls.end()), *std::max_element(ls.begin(), ls.end()), lsMedian);
    std::printf("  typed folder path + Enter until both lists are drawn, median of %d (%.1f .. %.1f ms): %.1f ms = %.2f x ls"
                "  (target 3 x ls)\n",
                kListings, *std::min_element(typed.begin(), typed.end()), *std::max_element(typed.begin(), typed.end()),
                typedMedian, typedMedian / lsMedian);
    std::printf("  longest wait of an event posted every 5 ms during those listings:  %8.1f ms  (target 100)\n", longestWait);
    if (cancelReturned < 0)
        std::printf("  Cancel clicked halfway through a listing: the listing was over before the click came\n");
    else
        std::printf("  Cancel clicked halfway through a listing: taken after %.1f ms, dialog hidden %.1f ms later, the"
                    " listing given up %.1f ms after the click  (target 100)\n",
                    cancelTaken, cancelHidden, cancelReturned);
    std::printf("  a new use, opening in that folder, until shown:                    %8.1f ms\n", reopenMs);
    std::printf("  resident size %ld kB showing a folder of 100 files; with this one shown +%ld kB (%.0f bytes a file),"
                " chooser closed +%ld kB (%.0f bytes a file; target 200), next use +%ld kB, peak +%ld kB\n",
                before, listed - before, perFile(listed - before), closed - before, perFile(closed - before),
                reopened - before, peakKb() - before);
    std::printf("  scrolling through the file list, %5d pages drawn:                 %8.1f ms\n", filePages, fileScrollMs);
    std::printf("  scrolling through the folder list, %5d pages drawn:               %8.1f ms\n", dirPages, dirScrollMs);
    std::fflush(stdout);
    return fileRows == files && dirRows >= folders ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        // Each size in a fresh process.
        int failed = 0;
        for (const char* files : {"10000", "100000"}) {
            const std::string command = std::string(argv[0]) + " " + files + " 1000";
            failed |= std::system(command.c_str());
        }
        return failed != 0;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return measure(std::atoi(argv[1]), argc > 2 ? std::atoi(argv[2]) : 1000);
}
