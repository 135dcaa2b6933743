#pragma once
#include <QString>

namespace shell {

// The three icons, drawn by icons/make_icons.py and built into the program.
inline const QString kMainWindowIconPath = QStringLiteral(":/shell/dittley.png");
inline const QString kSmileIconPath = QStringLiteral(":/shell/smile.png");
inline const QString kStraightFaceIconPath = QStringLiteral(":/shell/straight.png");

}  // namespace shell
