#pragma once
#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace platform {

// "The window system colour": the background of a window's working area, which Qt's palettes
// hold as Base (white on most desktops); Qt's Window role is the grey of dialogs and buttons.
inline QColor windowSystemColour() { return QGuiApplication::palette().color(QPalette::Base); }

}  // namespace platform
