#pragma once
#include <QString>

class QAccessibleInterface;
class QWidget;

namespace shell {

class PrintSurface;

// What a screen reader gets of the main window's client area beyond its controls: the lines the
// player prints, as one read-only text that grows line by line, and a notification through which
// the window speaks a change the user caused (a verdict, a new play status) without moving the
// focus. Both are accessible objects of their own under the surface, not widgets: nothing of
// what is drawn changes.
namespace accessible {

inline const QString kPrintedTextName = QStringLiteral("Printed letters and codes");

// Makes Qt read the surface through the interface built here; calling it again changes nothing.
void installFactory();

// The surface's printed text, as a screen reader reads it: each printed line followed by a line end.
QString printedText(const PrintSurface& surface);

// Tell a screen reader, if one listens, what the surface just did.
void linePrinted(PrintSurface& surface, int offset, const QString& lineWithEnd);
void printCleared(PrintSurface& surface, const QString& removed);

// Speaks `message` as a notification of the surface's window: at once if the window is active,
// else as soon as it becomes active again (a modal dialog has just closed), so that the window's
// own announcement of itself does not cut it off. Messages of one turn of the event loop are
// spoken as one.
void announce(PrintSurface& surface, const QString& message);

// The accessible objects themselves, for tests.
QAccessibleInterface* printedTextInterface(PrintSurface& surface);
QAccessibleInterface* announcementInterface(PrintSurface& surface);

}  // namespace accessible
}  // namespace shell
