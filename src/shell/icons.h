#pragma once
#include <QIcon>
#include <QPixmap>

namespace shell {

// The three icons, drawn by icons/make_icons.py and built into the program.
QIcon mainWindowIcon();
QPixmap smileFace();
QPixmap straightFace();

}  // namespace shell
