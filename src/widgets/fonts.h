#pragma once
#include <QFont>

namespace widgets {

// The designed fonts, by their designed names; where they are missing the nearest
// sans-serif and fixed-pitch faces stand in, keeping sizes and weights.
void installFontSubstitutes();
QFont designFont(const QString& family, double points, bool bold = true);
inline QFont msSansSerif() { return designFont(QStringLiteral("MS Sans Serif"), 8.25); }

}  // namespace widgets
