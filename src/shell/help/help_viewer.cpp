#include "shell/help/help_viewer.h"

#include "shell/help/help_browser.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace shell {

namespace {

Q_LOGGING_CATEGORY(lcHelp, "dittley.help")

const char* const kViewerTitle = "Dittley Help";

QString cannotOpenMessage(const QString& helpFile) {
    return QStringLiteral("<h3>Help is not available</h3><p>The help file<br><tt>%1</tt><br>"
                          "could not be opened.</p>")
        .arg(helpFile.toHtmlEscaped());
}

}  // namespace

BrowserHelpViewer::~BrowserHelpViewer() { delete m_window; }

QWidget* BrowserHelpViewer::window() const { return m_window; }
QTextBrowser* BrowserHelpViewer::browser() const { return m_browser; }

void BrowserHelpViewer::help(QWidget* owner, const QString& helpFile, int command, unsigned long) {
    switch (command) {
    case kHelpContents:
        showContents(owner, helpFile);
        break;
    case kHelpQuit:
        delete m_window;
        break;
    default:
        break;
    }
}

void BrowserHelpViewer::showContents(QWidget* owner, const QString& helpFile) {
    if (!m_window) {
        // A window of its own that stays with its owner, but never blocks it.
        m_window = new QWidget(owner, Qt::Window);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->setWindowTitle(QString::fromLatin1(kViewerTitle));
        m_window->resize(560, 480);
        m_browser = new HelpBrowser(m_window);
        m_browser->setOpenExternalLinks(true);
        auto* layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_browser);
    }

    // Read afresh on every request, so a file that appears or changes meanwhile is shown.
    QFile file(helpFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QUrl url = QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath());
        m_browser->setSearchPaths({QFileInfo(helpFile).absolutePath()});
        m_browser->setHtml(QString::fromUtf8(file.readAll()));
        m_browser->document()->setMetaInformation(QTextDocument::DocumentUrl, url.toString());
    } else {
        qCWarning(lcHelp).noquote() << "the help file" << helpFile << "could not be opened:" << file.errorString();
        m_browser->setHtml(cannotOpenMessage(helpFile));
    }
    // The contents are at the top of the file.
    m_browser->verticalScrollBar()->setValue(0);

    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

}  // namespace shell
