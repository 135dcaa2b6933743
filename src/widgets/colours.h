#pragma once
#include <QColor>
#include <QGuiApplication>
#include <QPalette>

class QWidget;

namespace widgets {

// "The window system colour": the background of a window's working area, which Qt's palettes
// hold as Base (white on most desktops); Qt's Window role is the grey of dialogs and buttons.
inline QColor windowSystemColour() { return QGuiApplication::palette().color(QPalette::Base); }

// The light grey of the designed panels, dialogs and buttons.
inline const QColor kLightGrey{192, 192, 192};

// A widget painted in one colour behind its contents (a window, a panel, a label's box).
void setBackground(QWidget* w, const QColor& colour);

}  // namespace widgets
