#pragma once
#include <QAccessible>
#include <QString>
#include <QWidget>

class QAccessibleInterface;

namespace shell {

class PrintSurface;

// What a screen reader gets of the main window's client area beyond its controls: the lines the
// player prints, as one read-only text that grows line by line, and a notification through which
// the window speaks a change the user caused (a verdict, a new play status, a pause) without
// moving the focus. Nothing of what is drawn changes.
namespace accessible {

inline const QString kPrintedTextName = QStringLiteral("Printed letters and codes");

// The printed lines as a widget of their own: their accessible text, and, while a screen reader
// listens, a stop of the Tab order, where the arrow keys move a caret by lines and characters so
// that the reader says each line. It draws nothing and takes no mouse input; with no reader
// listening it is hidden and takes no focus, so the Tab order is the designed one.
class PrintedPage final : public QWidget, private QAccessible::ActivationObserver {
    Q_OBJECT
public:
    explicit PrintedPage(PrintSurface* surface);
    ~PrintedPage() override;

    PrintSurface& surface() const { return *m_surface; }
    // An offset into the printed text, from its start to the end of its last line.
    int caret() const { return m_caret; }
    void setCaret(int offset);
    // The lines changed: the caret stays within them.
    void followPrint();
    // Puts the page between two controls of the Tab order, where it stops while a reader listens.
    void joinTabOrder(QWidget* before, QWidget* after);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void accessibilityActiveChanged(bool active) override;
    int lastCaret() const;

    PrintSurface* m_surface;
    int m_caret = 0;
};

// Makes Qt read the surface and its page through the interfaces built here; calling it again
// changes nothing.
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
