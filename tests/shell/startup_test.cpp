#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <memory>

#include "shell/splash_holder_frm.h"
#include "shell/startup_frm.h"
#include "shell/version_info.h"
#include "support/test_window.h"
#include "widgets/twips.h"

namespace {

QList<QWidget*> visibleWindows() {
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) shown << w;
    return shown;
}

TEST(StartUp, BannerShowsDuringTheMainWindowsLoadAndOnlyTheMainWindowRemains) {
    std::unique_ptr<fakes::TestWindow> main;
    QPointer<shell::StartupFrm> banner;
    bool bannerShownBeforeMain = false;
    QRect bannerAt;
    QStringList texts;

    shell::startUp([&] {
        banner = shell::startupFrm();
        ASSERT_TRUE(banner);
        bannerShownBeforeMain = banner->isVisible() && visibleWindows() == QList<QWidget*>{banner.data()};
        bannerAt = banner->geometry();
        texts = {banner->StartUpTitle->text(), banner->StartupVersion->text(), banner->StartupCopyright->text()};
        main = std::make_unique<fakes::TestWindow>();  // its load ends by unloading the banner
    });

    EXPECT_TRUE(bannerShownBeforeMain);
    EXPECT_EQ(texts, (QStringList{"Dittley", "Version 2.0", shell::versionInfo().copyright}));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(bannerAt.size(), QSize(421, 214));
    using widgets::toTwips;
    using widgets::twips;
    EXPECT_EQ(bannerAt.topLeft(), QPoint(twips((toTwips(screen.width()) - 6315) / 2),
                                         twips((toTwips(screen.height()) - 3210) / 2)));

    EXPECT_EQ(visibleWindows(), QList<QWidget*>{main->w.get()});
    EXPECT_EQ(shell::startupFrm(), nullptr);
    EXPECT_FALSE(shell::splashHolderFrm().isVisible());
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(banner.isNull());  // unloaded, not only hidden
}

TEST(StartUp, TheBannersPictureIsTheHoldersOrangeBitmap) {
    const QImage picture = shell::splashHolderFrm().picture().toImage();
    EXPECT_EQ(picture.size(), QSize(404, 197));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 153, 51));
    EXPECT_EQ(picture.pixel(403, 196), qRgb(255, 153, 51));
    EXPECT_EQ(shell::splashHolderFrm().windowTitle(), "PicHolder");
    EXPECT_FALSE(shell::splashHolderFrm().isVisible());
}

}  // namespace
