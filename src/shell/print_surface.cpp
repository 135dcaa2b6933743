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
}

int PrintSurface::lineHeight() const { return QFontMetrics(m_font).height(); }

// Painted at once, not at the next pass of the event loop: the player lets the window handle its
// events only after a note's wait, which at 5 wpm would show a letter most of a second after it
// began to sound.
void PrintSurface::clear() {
    // The text a screen reader had, built only when one listens.
    const QString removed = QAccessible::isActive() ? accessible::printedText(*this) : QString();
    m_lines.clear();
    repaint();
    accessible::printCleared(*this, removed);
}

void PrintSurface::printLine(const QString& line) {
    int offset = 0;
    for (const QString& printed : m_lines) offset += static_cast<int>(printed.size()) + 1;  // with its line end
    m_lines << line;
    const int advance = QFontMetrics(m_font).horizontalAdvance(line);
    repaint(0, printY() - lineHeight(), std::min(width(), advance + lineHeight()), lineHeight());
    accessible::linePrinted(*this, offset, line + QLatin1Char('\n'));
}

// Only the lines the event's rectangle crosses: a printed line repaints its own line, so printing
// one costs the same on a full page as on an empty one.
void PrintSurface::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(Qt::black);
    const QFontMetrics metrics(m_font);
    const int height = metrics.height();
    const QRect dirty = event->rect();
    const auto count = static_cast<int>(m_lines.size());
    const int first = std::max(0, dirty.top() / height);
    const int last = std::min(count - 1, dirty.bottom() / height);
    for (int i = first; i <= last; ++i) p.drawText(0, i * height + metrics.ascent(), m_lines[i]);
}

}  // namespace shell
