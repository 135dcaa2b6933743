#include "shell/icons.h"

// Outside any namespace, as the resource initialiser requires. The resources live in a static
// library, whose unreferenced objects the linker would otherwise leave out.
static void initShellResources() { Q_INIT_RESOURCE(shell); }

namespace shell {

namespace {

QPixmap icon(const char* name) {
    static const bool loaded = (initShellResources(), true);
    (void)loaded;
    return QPixmap(QStringLiteral(":/shell/") + QLatin1String(name));
}

}  // namespace

QIcon mainWindowIcon() { return QIcon(icon("dittley.png")); }
QPixmap smileFace() { return icon("smile.png"); }
QPixmap straightFace() { return icon("straight.png"); }

}  // namespace shell
