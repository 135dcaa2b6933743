#include "shell/about_frm.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "platform/window_frame.h"
#include "shell/face_animation.h"
#include "shell/icons.h"
#include "shell/version_info.h"
#include "widgets/colours.h"
#include "widgets/fonts.h"
#include "widgets/own_title_bar.h"
#include "widgets/twips.h"
#include "widgets/window_arithmetic.h"

namespace shell {

namespace {

using widgets::designFont;
using widgets::setBackground;
using widgets::toTwips;
using widgets::twips;
using widgets::twipsRect;
using widgets::AboutLayout;
using widgets::AboutMeasures;
using widgets::Halving;

using widgets::kLightGrey;

QLabel* label(QWidget* parent, const QString& caption, const QRect& at) {
    auto* l = new QLabel(caption, parent);
    l->setTextFormat(Qt::PlainText);  // the version texts are shown as they are, never as markup
    l->setGeometry(at);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return l;
}

QLabel* image(QWidget* parent, const QPixmap& picture, const QRect& at) {
    auto* l = new QLabel(parent);
    l->setGeometry(at);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setPixmap(picture);
    return l;
}

// An auto-sized label takes the width of its caption; its top edge stays.
void autoSize(QLabel* l) {
    const QPoint at = l->pos();
    l->adjustSize();
    l->move(at);
}

void setLeft(QWidget* w, int left) { w->move(twips(left), w->y()); }

}  // namespace

AboutFrm::AboutFrm(QWidget* mainWindowRef)
    : QDialog(mainWindowRef, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_mainWindowRef(mainWindowRef) {
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(QIcon(smileFace()));
    setFixedSize(twips(5820), twips(5670));
    setFont(designFont(QStringLiteral("Arial"), 8.25));
    setBackground(this, kLightGrey);

    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(kSmileInterval);
    connect(Timer1, &QTimer::timeout, this, &AboutFrm::Timer1_Timer);

    SSPanel1 = new QFrame(this);
    SSPanel1->setGeometry(twipsRect(1005, 135, 4020, 1230));
    SSPanel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SSPanel1->setLineWidth(2);
    setBackground(SSPanel1, kLightGrey);

    Title = label(SSPanel1, QString(), twipsRect(105, 105, 3270, 345));
    Title->setFont(designFont(QStringLiteral("Arial"), 15.75));
    Title->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Title->setAlignment(Qt::AlignCenter);
    setBackground(Title, kLightGrey);
    VersionLbl = label(SSPanel1, QStringLiteral("Version"), twipsRect(1440, 510, 675, 210));
    Compatibility = label(SSPanel1, QStringLiteral("For Microsoft  Windows 3.1, 3.11, NT and 95"),
                          twipsRect(210, 840, 3525, 210));
    autoSize(Compatibility);

    IconImage = image(this, QPixmap(), twipsRect(105, 240, 660, 645));
    IconImage->setAlignment(Qt::AlignCenter);
    Description = label(this, QString(), twipsRect(2625, 1515, 105, 240));
    Description->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    setBackground(Description, kLightGrey);

    Line1 = new QFrame(this);
    Line1->setGeometry(twips(795), twips(1830) - 1, twips(4995 - 795), 2);
    setBackground(Line1, Qt::black);

    CopyRight = label(this, QString(), twipsRect(2250, 2055, 855, 210));
    Warning = label(this, QString(), twipsRect(480, 3735, 4515, 1275));
    Warning->setWordWrap(true);

    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setGeometry(twipsRect(1980, 5160, 1095, 375));
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, &AboutFrm::OK_Click);

    Image2 = image(this, straightFace(), twipsRect(4380, 5220, 480, 480));
    Image1 = image(this, smileFace(), twipsRect(3540, 5220, 480, 480));  // in front
    // Pictures say what they show to a screen reader.
    IconImage->setAccessibleName(QStringLiteral("Dittley icon: a radio mast wired to a radio set"));
    Image1->setAccessibleName(QStringLiteral("Smiling face"));
    Image2->setAccessibleName(QStringLiteral("Straight face"));
    OK->setFocus();

    Form_Load();
    widgets::offerNeitherMinimiseNorMaximise(*this, false);
}

void AboutFrm::centre() {
    // On the main window's frame; with none, on the screen.
    QRect on;
    if (m_mainWindowRef) on = m_mainWindowRef->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen()) on = screen->geometry();
    const QSize own = frameGeometry().size();
    move(widgets::centredStart(on.x(), on.width(), own.width(), Halving::EachHalfAlone),
         widgets::centredStart(on.y(), on.height(), own.height(), Halving::EachHalfAlone));
}

void AboutFrm::Form_Load() {
    // Centred on the main window; with none yet, on the screen, as the activation does.
    centre();

    if (m_mainWindowRef) IconImage->setPixmap(m_mainWindowRef->windowIcon().pixmap(32, 32));

    const VersionInfo& info = versionInfo();
    Title->setText(info.title);
    VersionLbl->setText(shortVersion(info));
    // "2.0" alone says little, and a screen reader passes over a label of one or two words.
    VersionLbl->setAccessibleName(QStringLiteral("%1 version %2").arg(info.title, shortVersion(info)));
    autoSize(VersionLbl);
    Description->setText(info.comments);
    autoSize(Description);
    CopyRight->setText(info.copyright);
    autoSize(CopyRight);

    AboutMeasures m;
    m.formWidth = toTwips(width());
    const QRect panel = SSPanel1->geometry();
    m.panel = {toTwips(panel.x()), toTwips(panel.y()), toTwips(panel.width()), toTwips(panel.height())};
    m.iconWidth = toTwips(IconImage->width());
    m.iconHeight = toTwips(IconImage->height());
    m.image1Width = toTwips(Image1->width());
    m.image1Height = toTwips(Image1->height());
    m.image2Height = toTwips(Image2->height());
    m.titleWidth = toTwips(Title->width());
    m.versionWidth = toTwips(VersionLbl->width());
    m.compatibilityWidth = toTwips(Compatibility->width());
    m.descriptionWidth = toTwips(Description->width());
    m.copyRightWidth = toTwips(CopyRight->width());
    m.warningWidth = toTwips(Warning->width());
    m.okWidth = toTwips(OK->width());
    const AboutLayout l = layoutAbout(m);

    setLeft(SSPanel1, l.panelLeft);
    IconImage->move(twips(l.icon.left), twips(l.icon.top));
    Image1->move(twips(l.image1.left), twips(l.image1.top));
    Image2->move(twips(l.image2.left), twips(l.image2.top));
    setLeft(Title, l.titleLeft);
    setLeft(VersionLbl, l.versionLeft);
    setLeft(Compatibility, l.compatibilityLeft);
    setLeft(Description, l.descriptionLeft);
    setLeft(CopyRight, l.copyRightLeft);
    setLeft(Warning, l.warningLeft);
    setLeft(OK, l.okLeft);
    Line1->setGeometry(twips(l.lineX1), Line1->y(), twips(l.lineX2 - l.lineX1), Line1->height());

    Timer1->start();
}

bool AboutFrm::event(QEvent* event) {
    // The native window exists by now and is not yet mapped: the window manager reads the hints
    // when it frames the window.
    if (event->type() == QEvent::Show && !event->spontaneous()) platform::askForTitleOnly(*this);
    // Nothing of this program can open over About, so it becomes the active window once per
    // opening; coming back from another program is not a new activation.
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        Form_Activate();
    }
    return QDialog::event(event);
}

void AboutFrm::Form_Activate() {
    // Now the window system has framed the window, its outer size is known.
    centre();
    Image1->raise();
}

void AboutFrm::Timer1_Timer() {
    const FaceStep step = nextFace(Timer1->interval());
    Timer1->setInterval(step.nextInterval);
    if (step.front == Face::Straight) {
        Image2->raise();
    } else {
        Image2->lower();
        Image1->raise();
    }
}

void AboutFrm::OK_Click() {
    m_closing = true;
    Timer1->stop();
    accept();
}

void AboutFrm::closeEvent(QCloseEvent* event) {
    if (m_closing) QDialog::closeEvent(event);
    else event->ignore();
}

}  // namespace shell
