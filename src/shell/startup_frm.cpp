#include "shell/startup_frm.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "platform/event_pump.h"
#include "shell/splash_holder_frm.h"
#include "shell/version_info.h"
#include "widgets/colours.h"
#include "widgets/fonts.h"
#include "widgets/twips.h"
#include "widgets/window_arithmetic.h"

namespace shell {

namespace {

QPointer<StartupFrm> g_startupFrm;

QFont arial(qreal points, bool italic = false) {
    QFont font = widgets::designFont(QStringLiteral("Arial"), points);
    font.setItalic(italic);
    return font;
}

QLabel* bannerLabel(QWidget* parent, const QString& designCaption, const QFont& font) {
    auto* label = new QLabel(designCaption, parent);
    label->setTextFormat(Qt::PlainText);  // the version texts are shown as they are, never as markup
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);  // no background of its own: the picture shows through
    return label;
}

}  // namespace

StartupFrm::StartupFrm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    using widgets::twips;
    using widgets::twipsRect;
    g_startupFrm = this;
    setWindowTitle(QStringLiteral("Dittley start-up"));
    setFixedSize(twips(6315), twips(3210));
    setFont(arial(8.25));
    widgets::setBackground(this, widgets::windowSystemColour());

    Panel3D1 = new QFrame(this);
    Panel3D1->setGeometry(twipsRect(30, 30, 6255, 3150));
    Panel3D1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    widgets::setBackground(Panel3D1, Panel3D1->palette().color(QPalette::Button));

    StartupPicture = new QLabel(Panel3D1);
    StartupPicture->setGeometry(twipsRect(75, 75, 6090, 3000));
    StartupPicture->setScaledContents(true);

    StartUpTitle = bannerLabel(Panel3D1, QStringLiteral("Startup Title"), arial(27, true));
    StartUpTitle->setGeometry(twipsRect(1560, 165, 3165, 615));
    StartupVersion = bannerLabel(Panel3D1, QStringLiteral("Startup Version"), arial(9.75));
    StartupVersion->setGeometry(twipsRect(135, 840, 5985, 330));
    StartupCopyright = bannerLabel(Panel3D1, QStringLiteral("Startup Copyright"), arial(9.75));
    StartupCopyright->setGeometry(twipsRect(165, 1110, 5970, 300));
}

StartupFrm::~StartupFrm() = default;

void StartupFrm::Form_Load(const std::function<void()>& createMainWindow) {
    using widgets::centredStart;
    using widgets::Halving;
    StartupPicture->setPixmap(splashHolderFrm().picture());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(centredStart(screen.x(), screen.width(), width(), Halving::FreeRoom),
         centredStart(screen.y(), screen.height(), height(), Halving::FreeRoom));

    const VersionInfo& info = versionInfo();
    StartUpTitle->setText(info.productName);
    // Auto-sized: the width follows the text, the left edge stays.
    StartUpTitle->adjustSize();
    StartupVersion->setText(QStringLiteral("Version ") + shortVersion(info));
    StartupCopyright->setText(info.copyright);

    // Visible for the rest of the start-up: wait for the window system to map the banner
    // (a few milliseconds at most), then paint it at once.
    show();
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 200)
        platform::pumpEvents();
    repaint();

    createMainWindow();
}

void StartupFrm::paintEvent(QPaintEvent*) {
    // Shape1: a black rectangle behind the panel, seen as a frame two pixels wide.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

StartupFrm* startupFrm() { return g_startupFrm; }

void unloadStartupFrm() {
    if (!g_startupFrm) return;
    g_startupFrm->hide();
    g_startupFrm->deleteLater();
    g_startupFrm = nullptr;
}

void startUp(const std::function<void()>& createMainWindow) {
    auto* banner = new StartupFrm;
    banner->Form_Load(createMainWindow);
}

}  // namespace shell
