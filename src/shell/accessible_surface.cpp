#include "shell/accessible_surface.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "shell/print_surface.h"
#include "widgets/accessible_factory.h"
#include "widgets/read_only_text.h"

namespace shell::accessible {

namespace {

// An accessible object that lives under the surface without a widget of its own.
class SurfacePart : public QAccessibleInterface {
public:
    explicit SurfacePart(PrintSurface* surface) : m_surface(surface) {}

    bool isValid() const override { return !m_surface.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_surface ? m_surface->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return m_surface ? QAccessible::queryAccessibleInterface(m_surface.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    QPointer<PrintSurface> m_surface;
};

// The printed lines: read-only, several lines, never focused; each line ends in a line end.
class PrintedText final : public SurfacePart, public widgets::ReadOnlyText {
public:
    using SurfacePart::SurfacePart;

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return kPrintedTextName;
        if (t == QAccessible::Value) return all();
        return {};
    }
    QRect rect() const override {
        if (!m_surface) return {};
        const QFontMetrics metrics(m_surface->printFont());
        int width = metrics.averageCharWidth();
        for (const QString& line : m_surface->lines()) width = std::max(width, metrics.horizontalAdvance(line));
        const int lines = std::max(1, static_cast<int>(m_surface->lines().size()));
        return QRect(m_surface->mapToGlobal(QPoint(0, 0)), QSize(width, lines * metrics.height()));
    }
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        if (!m_surface || !m_surface->isVisible()) s.invisible = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
    }

    // Lines and words come from the text.
    using widgets::ReadOnlyText::text;
    QRect characterRect(int offset) const override {
        if (!m_surface) return {};
        const QFontMetrics metrics(m_surface->printFont());
        int line = 0;
        int column = offset;
        for (const QString& l : m_surface->lines()) {
            if (column <= l.size()) break;
            column -= static_cast<int>(l.size()) + 1;
            ++line;
        }
        const QString& text = line < m_surface->lines().size() ? m_surface->lines().at(line) : QString();
        const int x = metrics.horizontalAdvance(text.left(column));
        const int w = column < text.size() ? metrics.horizontalAdvance(text.at(column)) : metrics.averageCharWidth();
        return QRect(m_surface->mapToGlobal(QPoint(x, line * metrics.height())), QSize(w, metrics.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        if (!m_surface) return -1;
        const QFontMetrics metrics(m_surface->printFont());
        const QPoint local = m_surface->mapFromGlobal(point);
        const int line = local.y() / metrics.height();
        if (local.y() < 0 || line >= m_surface->lines().size()) return -1;
        int offset = 0;
        for (int k = 0; k < line; ++k) offset += static_cast<int>(m_surface->lines().at(k).size()) + 1;
        const QString& text = m_surface->lines().at(line);
        for (int column = 0; column < text.size(); ++column)
            if (metrics.horizontalAdvance(text.left(column + 1)) > local.x()) return offset + column;
        return -1;
    }

private:
    QString all() const { return m_surface ? printedText(*m_surface) : QString(); }
    QString readOnlyText() const override { return all(); }
};

// The object a notification is spoken from. Its name is the last message.
class Announcement final : public SurfacePart {
public:
    using SurfacePart::SurfacePart;

    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? m_message : QString(); }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

    QString m_message;
};

// The surface's own interface: the window's client area, whose children are the printed text,
// the announcement and then the controls.
class AccessibleSurface final : public QAccessibleWidget {
public:
    explicit AccessibleSurface(PrintSurface* surface)
        : QAccessibleWidget(surface, QAccessible::Client), m_printed(new PrintedText(surface)),
          m_announcement(new Announcement(surface)) {
        // Owned by Qt's registry from here; they answer as invalid once the surface is gone.
        QAccessible::registerAccessibleInterface(m_printed);
        QAccessible::registerAccessibleInterface(m_announcement);
    }

    int childCount() const override { return kOwnParts + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) return m_printed;
        if (index == 1) return m_announcement;
        return QAccessibleWidget::child(index - kOwnParts);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == m_printed) return 0;
        if (child == m_announcement) return 1;
        const int index = QAccessibleWidget::indexOfChild(child);
        return index < 0 ? -1 : index + kOwnParts;
    }

    PrintedText* m_printed;
    Announcement* m_announcement;

private:
    static constexpr int kOwnParts = 2;
};

AccessibleSurface* surfaceInterface(PrintSurface& surface) {
    return dynamic_cast<AccessibleSurface*>(QAccessible::queryAccessibleInterface(&surface));
}

// Holds the messages of one turn of the event loop, and those that wait for the window to be
// active again, and speaks them together.
class PendingAnnouncement final : public QObject {
public:
    explicit PendingAnnouncement(PrintSurface* surface) : QObject(surface), m_surface(surface) {
        m_fallback.setSingleShot(true);
        m_fallback.setInterval(kLongestWaitMs);
        connect(&m_fallback, &QTimer::timeout, this, &PendingAnnouncement::speak);
    }

    void add(const QString& message) {
        m_messages << message;
        QWidget* window = m_surface->window();
        if (window->isActiveWindow()) {
            QTimer::singleShot(0, this, &PendingAnnouncement::speak);
        } else {
            // A window that is never given back the keyboard still speaks, a little later.
            window->installEventFilter(this);
            m_fallback.start();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // After the activation the focus is set and presented; the message comes after that.
        if (watched == m_surface->window() && event->type() == QEvent::WindowActivate)
            QTimer::singleShot(0, this, &PendingAnnouncement::speak);
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kLongestWaitMs = 1000;

    void speak() {
        m_fallback.stop();
        m_surface->window()->removeEventFilter(this);
        if (m_messages.isEmpty()) return;
        const QString message = m_messages.join(QStringLiteral(" "));
        m_messages.clear();
        AccessibleSurface* iface = surfaceInterface(*m_surface);
        if (iface == nullptr) return;
        iface->m_announcement->m_message = message;
        // A screen reader keeps the names it has read; told of the new one, it speaks this
        // message and not the one before.
        QAccessibleEvent renamed(iface->m_announcement, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
        QAccessibleEvent shown(iface->m_announcement, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }

    PrintSurface* m_surface;
    QStringList m_messages;
    QTimer m_fallback;
};

}  // namespace

void installFactory() { widgets::registerAccessible<PrintSurface, AccessibleSurface>(); }

QString printedText(const PrintSurface& surface) {
    QString text;
    for (const QString& line : surface.lines()) text += line + QLatin1Char('\n');
    return text;
}

QAccessibleInterface* printedTextInterface(PrintSurface& surface) {
    AccessibleSurface* iface = surfaceInterface(surface);
    return iface != nullptr ? iface->m_printed : nullptr;
}

QAccessibleInterface* announcementInterface(PrintSurface& surface) {
    AccessibleSurface* iface = surfaceInterface(surface);
    return iface != nullptr ? iface->m_announcement : nullptr;
}

void linePrinted(PrintSurface& surface, int offset, const QString& lineWithEnd) {
    if (!QAccessible::isActive()) return;
    if (QAccessibleInterface* text = printedTextInterface(surface)) {
        QAccessibleTextInsertEvent inserted(text, offset, lineWithEnd);
        QAccessible::updateAccessibility(&inserted);
    }
}

void printCleared(PrintSurface& surface, const QString& removed) {
    if (!QAccessible::isActive() || removed.isEmpty()) return;
    if (QAccessibleInterface* text = printedTextInterface(surface)) {
        QAccessibleTextRemoveEvent gone(text, 0, removed);
        QAccessible::updateAccessibility(&gone);
    }
}

void announce(PrintSurface& surface, const QString& message) {
    if (!QAccessible::isActive() || message.isEmpty()) return;
    PendingAnnouncement* pending = nullptr;
    for (QObject* child : surface.children())
        if (auto* p = dynamic_cast<PendingAnnouncement*>(child)) pending = p;
    if (pending == nullptr) pending = new PendingAnnouncement(&surface);
    pending->add(message);
}

}  // namespace shell::accessible
