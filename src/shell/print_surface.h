#pragma once
#include <QFont>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <utility>

namespace shell {

namespace accessible {
class PrintedPage;
}

// The main window's client area: it keeps the lines the player prints and its print position,
// and paints them under the controls, in the window font.
class PrintSurface final : public QWidget {
    Q_OBJECT
public:
    explicit PrintSurface(QWidget* parent = nullptr);

    void clear();
    void printLine(const QString& line);
    int printY() const { return static_cast<int>(m_lines.size()) * lineHeight(); }
    int lineHeight() const;
    const QStringList& lines() const { return m_lines; }
    const QFont& printFont() const { return m_font; }

    // Where the printed lines lie, in the surface's own coordinates. Painting and what a screen
    // reader is told of places on the page both come from here.
    // A line's rectangle: its whole height, from the left edge to the end of its text.
    QRect lineRect(int line) const;
    // One character of a line; at the line's end, the width of an average character. The line
    // after the last is the empty one where the next line will be printed.
    QRect characterRect(int line, int column) const;
    // The line drawn at height y, and the character of a line drawn at x; -1 where there is none.
    int lineAt(int y) const;
    int columnAt(int line, int x) const;
    // The lines together: at least one line high and one character wide, also when none is printed.
    QRect printedRect() const;

    // The printed lines as a stop of the Tab order, while a screen reader listens.
    accessible::PrintedPage* page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The lines that rows of the surface from `top` to `bottom` cross, first and last.
    std::pair<int, int> linesCrossing(int top, int bottom) const;

    QFont m_font;
    QStringList m_lines;
    int m_widest = 0;  // the longest printed line's advance
    accessible::PrintedPage* m_page = nullptr;
};

}  // namespace shell
