#include "shell/print_surface.h"

#include <QFontMetrics>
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
    const QString removed = accessible::printedText(*this);
    m_lines.clear();
    repaint();
    accessible::printCleared(*this, removed);
}

void PrintSurface::printLine(const QString& line) {
    const int offset = static_cast<int>(accessible::printedText(*this).size());
    m_lines << line;
    const int advance = QFontMetrics(m_font).horizontalAdvance(line);
    repaint(0, printY() - lineHeight(), std::min(width(), advance + lineHeight()), lineHeight());
    accessible::linePrinted(*this, offset, line + QLatin1Char('\n'));
}

void PrintSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(Qt::black);
    const QFontMetrics metrics(m_font);
    int y = 0;
    for (const QString& line : m_lines) {
        p.drawText(0, y + metrics.ascent(), line);
        y += metrics.height();
    }
}

}  // namespace shell
