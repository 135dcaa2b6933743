#include "widgets/fonts.h"

#include <QStringList>

namespace widgets {

void installFontSubstitutes() {
#ifdef _WIN32
    // Windows has the designed faces; its "MS Sans Serif" and "Courier" are bitmap fonts of a few
    // sizes, whose outline successors stand in for them. Liberation comes after, where even those
    // are missing.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               QStringList{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier"), QStringList{QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
#else
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
#endif
}

QFont designFont(const QString& family, double points, bool bold) {
    installFontSubstitutes();
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleHint(family.startsWith(QLatin1String("Courier")) ? QFont::TypeWriter : QFont::SansSerif);
    return font;
}

}  // namespace widgets
