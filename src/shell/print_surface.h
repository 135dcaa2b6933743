#pragma once
#include <QFont>
#include <QStringList>
#include <QWidget>

namespace shell {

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QStringList m_lines;
};

}  // namespace shell
