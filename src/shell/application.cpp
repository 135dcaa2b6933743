#include "shell/application.h"

#include <QApplication>

#include "shell/dittley_frm.h"
#include "shell/fonts.h"
#include "shell/startup_frm.h"

namespace shell {

int run(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Dittley"));
    installFontSubstitutes();
    // The banner comes first; it creates the main window, whose load ends by unloading it.
    startUp([] {
        auto* main = new DittleyFrm(DittleyFrm::systemPlatform());
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->Form_Load();
    });
    return app.exec();
}

}  // namespace shell
