#pragma once
#include <QPointer>
#include <QWidget>

namespace shell {

// The main window, set first thing in its load; the About window centres itself on it.
inline QPointer<QWidget> MainWindowRef;

}  // namespace shell
