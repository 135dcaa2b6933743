#include "shell/print_surface.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "shell/accessible_surface.h"
#include "widgets/fonts.h"

namespace shell {

PrintSurface::PrintSurface(QWidget* parent) : QWidget(parent), m_font(widgets::designFont(QStringLiteral("Courier"), 12)) {
    accessible::installFactory();
    m_page = new accessible::PrintedPage(this);
}

int PrintSurface::lineHeight() const { return QFontMetrics(m_font).height(); }

QRect PrintSurface::lineRect(int line) const {
    if (line < 0 || line >= m_lines.size()) return {};
    const int h = lineHeight();
    return QRect(0, line * h, QFontMetrics(m_font).horizontalAdvance(m_lines.at(line)), h);
}

QRect PrintSurface::characterRect(int line, int column) const {
    // One line past the last is where the next line will be printed.
    if (line < 0 || line > m_lines.size() || column < 0) return {};
    const QString text = line < m_lines.size() ? m_lines.at(line) : QString();
    column = std::min(column, static_cast<int>(text.size()));
    const QFontMetrics metrics(m_font);
    const int x = metrics.horizontalAdvance(text.left(column));
    const int w = column < text.size() ? metrics.horizontalAdvance(text.at(column)) : metrics.averageCharWidth();
    return QRect(x, line * metrics.height(), w, metrics.height());
}

int PrintSurface::lineAt(int y) const {
    if (y < 0) return -1;
    const int line = y / lineHeight();
    return line < m_lines.size() ? line : -1;
}

int PrintSurface::columnAt(int line, int x) const {
    if (line < 0 || line >= m_lines.size() || x < 0) return -1;
    const QFontMetrics metrics(m_font);
    const QString& text = m_lines.at(line);
    for (int column = 0; column < text.size(); ++column)
        if (metrics.horizontalAdvance(text.left(column + 1)) > x) return column;
    return -1;
}

QRect PrintSurface::printedRect() const {
    const int lines = std::max(1, static_cast<int>(m_lines.size()));
    return QRect(0, 0, std::max(m_widest, QFontMetrics(m_font).averageCharWidth()), lines * lineHeight());
}

std::pair<int, int> PrintSurface::linesCrossing(int top, int bottom) const {
    const int h = lineHeight();
    return {std::max(0, top / h), std::min(static_cast<int>(m_lines.size()) - 1, bottom / h)};
}

// Painted at once, not at the next pass of the event loop: the player lets the window handle its
// events only after a note's wait, which at 5 wpm would show a letter most of a second after it
// began to sound.
void PrintSurface::clear() {
    // The text a screen reader had, built only when one listens.
    const QString removed = QAccessible::isActive() ? accessible::printedText(*this) : QString();
    m_lines.clear();
    m_widest = 0;
    repaint();
    accessible::printCleared(*this, removed);
}

void PrintSurface::printLine(const QString& line) {
    int offset = 0;
    for (const QString& printed : m_lines) offset += static_cast<int>(printed.size()) + 1;  // with its line end
    m_lines << line;
    const QRect drawn = lineRect(static_cast<int>(m_lines.size()) - 1);
    m_widest = std::max(m_widest, drawn.width());
    // A glyph may reach a little past its advance.
    repaint(drawn.adjusted(0, 0, drawn.height(), 0).intersected(rect()));
    accessible::linePrinted(*this, offset, line + QLatin1Char('\n'));
}

// Only the lines the event's rectangle crosses: a printed line repaints its own line, so printing
// one costs the same on a full page as on an empty one.
void PrintSurface::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(Qt::black);
    const int ascent = QFontMetrics(m_font).ascent();
    const auto [first, last] = linesCrossing(event->rect().top(), event->rect().bottom());
    for (int i = first; i <= last; ++i) {
        const QRect r = lineRect(i);
        p.drawText(r.left(), r.top() + ascent, m_lines[i]);
    }
}

}  // namespace shell
