#include "shell/application.h"

#include <QApplication>

// The installed desktop entry's name; the build passes the one it installs.
#ifndef DITTLEY_APP_ID
#define DITTLEY_APP_ID "org.dittley.dittley"
#endif

#include "shell/cursor_blink.h"
#include "shell/dittley_frm.h"
#include "shell/startup_frm.h"
#include "widgets/fonts.h"

namespace shell {

int run(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Dittley"));
    // Lets the desktop match the windows to the menu entry and its icon (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(DITTLEY_APP_ID));
    widgets::installFontSubstitutes();
    const CursorBlinkTimeout blinkTimeout;
    // The banner comes first; it creates the main window, whose load ends by unloading it.
    startUp([] {
        auto* main = new DittleyFrm(DittleyFrm::systemPlatform());
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->Form_Load();
    });
    return app.exec();
}

}  // namespace shell
