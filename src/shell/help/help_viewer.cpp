#include "shell/help/help_viewer.h"

#include "shell/help/help_browser.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "widgets/centring.h"

namespace shell {

namespace {

Q_LOGGING_CATEGORY(lcHelp, "dittley.help")

const char* const kViewerTitle = "Dittley Help";

QString cannotOpenMessage(const QString& helpFile) {
    return QStringLiteral("<h3>Help is not available</h3><p>The help file<br><tt>%1</tt><br>"
                          "could not be opened.</p>")
        .arg(helpFile.toHtmlEscaped());
}

// Over its owner, as a window of the owner opens, but wholly on the owner's screen, also where the
// owner sits near an edge or the screen is a laptop's. Before it is shown the window has no frame
// yet: the owner's, from the same window manager, stands in for it.
void placeOverOwner(QWidget& window, const QWidget* owner) {
    const QWidget* ownerWindow = owner != nullptr ? owner->window() : nullptr;
    const QScreen* screen = ownerWindow != nullptr ? ownerWindow->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    QMargins frame;
    QPoint centre = available.center();
    if (ownerWindow != nullptr && ownerWindow->isVisible()) {
        const QRect inner = ownerWindow->geometry();
        const QRect outer = ownerWindow->frameGeometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
        centre = outer.center();
    }
    window.setGeometry(widgets::placeWithin(available, window.size(), frame, centre));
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
        placeOverOwner(*m_window, owner);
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
