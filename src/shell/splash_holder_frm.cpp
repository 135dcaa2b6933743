/*
 * Makes the banner's picture in memory and keeps it in one hidden widget, created by the first
 * splashHolderFrm call and shared by later ones.
 */
#include "shell/splash_holder_frm.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include "widgets/twips.h"

namespace shell {

namespace {

// The banner's picture: 404 x 197 pixels of 256-colour orange.
QPixmap splashPicture() {
    QImage image(404, 197, QImage::Format_Indexed8);
    image.setColorCount(256);
    image.setColor(0, qRgb(255, 153, 51));
    // On an indexed image fill takes a colour table index, so 0 means the orange set above.
    image.fill(0);
    return QPixmap::fromImage(image);
}

}  // namespace

SplashHolderFrm::SplashHolderFrm() {
    using widgets::twipsRect;
    setWindowTitle(QStringLiteral("PicHolder"));
    Splash = new QLabel(this);
    // At 15 twips to the pixel this is 404 by 197, the picture's own size.
    Splash->setGeometry(twipsRect(0, 0, 6060, 2955));
    Splash->setPixmap(splashPicture());
}

QPixmap SplashHolderFrm::picture() const { return Splash->pixmap(); }

SplashHolderFrm& splashHolderFrm() {
    static QPointer<SplashHolderFrm> holder;
    // QPointer turns null when the widget is deleted, so a stale pointer is never returned.
    if (!holder) {
        holder = new SplashHolderFrm;
        // Widgets must go before the application object does.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, holder, &QObject::deleteLater);
    }
    return *holder;
}

}  // namespace shell
