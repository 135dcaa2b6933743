#include "shell/print_surface.h"

#include <QFontMetrics>
#include <QPainter>

#include "widgets/fonts.h"

namespace shell {

PrintSurface::PrintSurface(QWidget* parent) : QWidget(parent), m_font(widgets::designFont(QStringLiteral("Courier"), 12)) {}

int PrintSurface::lineHeight() const { return QFontMetrics(m_font).height(); }

void PrintSurface::clear() {
    m_lines.clear();
    update();
}

void PrintSurface::printLine(const QString& line) {
    m_lines << line;
    update(0, printY() - lineHeight(), width(), lineHeight());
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
