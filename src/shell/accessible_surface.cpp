#include "shell/accessible_surface.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <utility>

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
    // There is no QObject behind a part, so Qt can derive neither window nor parent from one; both
    // are answered by way of the surface.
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
    // Qt's registry may keep a part longer than the surface lives. This pointer turns null when
    // the surface is destroyed, so it has to be tested before each use.
    QPointer<PrintSurface> m_surface;
};

// Offsets of the printed text against the lines: each line is followed by its line end.
int lineStart(const QStringList& lines, int line) {
    int offset = 0;
    for (int k = 0; k < line && k < lines.size(); ++k) offset += static_cast<int>(lines.at(k).size()) + 1;
    return offset;
}

// The line and column of an offset; past the last line end, the empty line where the next one
// will be printed.
std::pair<int, int> lineAndColumn(const QStringList& lines, int offset) {
    int line = 0;
    for (const QString& l : lines) {
        if (offset <= l.size()) break;
        offset -= static_cast<int>(l.size()) + 1;
        ++line;
    }
    return {line, line < lines.size() ? offset : 0};
}

// The printed lines: read-only, several lines; focused only while a reader listens (the page).
class PrintedText final : public QAccessibleWidget, public widgets::ReadOnlyText {
public:
    explicit PrintedText(PrintedPage* page) : QAccessibleWidget(page, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return kPrintedTextName;
        if (t == QAccessible::Value) return all();
        return {};
    }
    // Where the lines are, also while the page is hidden.
    QRect rect() const override {
        const PrintSurface& surface = page()->surface();
        const QRect r = surface.printedRect();
        return QRect(surface.mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        if (!page()->isVisible()) s.invisible = true;
        if (page()->focusPolicy() & Qt::TabFocus) s.focusable = true;
        if (page()->hasFocus()) s.focused = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Lines and words come from the text, places from the surface.
    using widgets::ReadOnlyText::text;
    int cursorPosition() const override { return page()->caret(); }
    void setCursorPosition(int position) override { page()->setCaret(position); }
    QRect characterRect(int offset) const override {
        const PrintSurface& surface = page()->surface();
        const auto [line, column] = lineAndColumn(surface.lines(), offset);
        const QRect r = surface.characterRect(line, column);
        return r.isNull() ? QRect() : QRect(surface.mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const PrintSurface& surface = page()->surface();
        const QPoint local = surface.mapFromGlobal(point);
        const int line = surface.lineAt(local.y());
        const int column = surface.columnAt(line, local.x());
        return column < 0 ? -1 : lineStart(surface.lines(), line) + column;
    }

private:
    PrintedPage* page() const { return static_cast<PrintedPage*>(widget()); }
    QString all() const { return printedText(page()->surface()); }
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

    // Set by PendingAnnouncement just before it sends its events, since a listener reads the name
    // in answer to them.
    QString m_message;
};

// The surface's own interface: the window's client area, whose children are the announcement
// and then its widgets, the printed page first.
class AccessibleSurface final : public QAccessibleWidget {
public:
    explicit AccessibleSurface(PrintSurface* surface)
        : QAccessibleWidget(surface, QAccessible::Client), m_announcement(new Announcement(surface)) {
        // Owned by Qt's registry from here; it answers as invalid once the surface is gone.
        QAccessible::registerAccessibleInterface(m_announcement);
    }

    int childCount() const override { return kOwnParts + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) return m_announcement;
        return QAccessibleWidget::child(index - kOwnParts);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == m_announcement) return 0;
        const int index = QAccessibleWidget::indexOfChild(child);
        return index < 0 ? -1 : index + kOwnParts;
    }

    Announcement* m_announcement;

private:
    static constexpr int kOwnParts = 1;
};

// Null when Qt has no interface for the surface or one of another type, so callers have to check.
AccessibleSurface* surfaceInterface(PrintSurface& surface) {
    return dynamic_cast<AccessibleSurface*>(QAccessible::queryAccessibleInterface(&surface));
}

// Holds the messages of one turn of the event loop, and those that wait for the window to be
// active again, and speaks them together.
class PendingAnnouncement final : public QObject {
public:
    // As a child of the surface it is destroyed with it, which keeps the plain pointer valid, and
    // announce can find it again among the children.
    explicit PendingAnnouncement(PrintSurface* surface) : QObject(surface), m_surface(surface) {
        m_fallback.setSingleShot(true);
        m_fallback.setInterval(kLongestWaitMs);
        connect(&m_fallback, &QTimer::timeout, this, &PendingAnnouncement::speak);
    }

    void add(const QString& message) {
        m_messages << message;
        QWidget* window = m_surface->window();
        if (window->isActiveWindow()) {
            // Waits for the running handlers to end. Two messages added in one turn set two
            // timers: the first speaks both, the second finds the list empty.
            QTimer::singleShot(0, this, &PendingAnnouncement::speak);
        } else {
            // A window that is never given back the keyboard still speaks, a little later.
            window->installEventFilter(this);
            // Starting a running timer begins its wait again, so the limit counts from the latest
            // message.
            m_fallback.start();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // After the activation the focus is set and presented; the message comes after that.
        if (watched == m_surface->window() && event->type() == QEvent::WindowActivate)
            QTimer::singleShot(0, this, &PendingAnnouncement::speak);
        // The base class returns false, so the window still gets the event.
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kLongestWaitMs = 1000;

    // Reached by the zero timer or by the fallback, whichever is first, so it ends both kinds of
    // waiting before it speaks.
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
        // The part sends no hide event in between; each message is simply reported as newly shown.
        QAccessibleEvent shown(iface->m_announcement, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }

    PrintSurface* m_surface;
    QStringList m_messages;
    QTimer m_fallback;
};

}  // namespace

PrintedPage::PrintedPage(PrintSurface* surface) : QWidget(surface), m_surface(surface) {
    setObjectName(QStringLiteral("PrintedPage"));
    // Its place is the lines' (the accessible rectangle); the widget itself has no size, so that
    // it takes no click and nothing is laid out or painted again for it as the lines grow.
    setGeometry(QRect());
    accessibilityActiveChanged(QAccessible::isActive());
    QAccessible::installActivationObserver(this);
}

PrintedPage::~PrintedPage() { QAccessible::removeActivationObserver(this); }

// A reader can come and go while the program runs.
void PrintedPage::accessibilityActiveChanged(bool active) {
    setFocusPolicy(active ? Qt::TabFocus : Qt::NoFocus);
    setVisible(active);
}

void PrintedPage::joinTabOrder(QWidget* before, QWidget* after) {
    // Qt links only widgets that take focus; the links stay when the policy goes back.
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(before, this);
    QWidget::setTabOrder(this, after);
    setFocusPolicy(policy);
}

int PrintedPage::lastCaret() const {
    // The end of the last line, before its line end.
    const QStringList& lines = m_surface->lines();
    return std::max(0, lineStart(lines, static_cast<int>(lines.size())) - 1);
}

void PrintedPage::setCaret(int offset) {
    offset = std::clamp(offset, 0, lastCaret());
    if (offset == m_caret) return;
    m_caret = offset;
    if (!QAccessible::isActive()) return;
    QAccessibleTextCursorEvent moved(this, m_caret);
    QAccessible::updateAccessibility(&moved);
}

void PrintedPage::followPrint() {
    if (m_surface->lines().isEmpty()) m_caret = 0;
    m_caret = std::min(m_caret, lastCaret());
}

void PrintedPage::keyPressEvent(QKeyEvent* event) {
    const QStringList& lines = m_surface->lines();
    const auto [line, column] = lineAndColumn(lines, m_caret);
    const int last = std::max(0, static_cast<int>(lines.size()) - 1);
    const auto at = [&](int l, int c) {
        l = std::clamp(l, 0, last);
        return lineStart(lines, l) + std::min(c, l < lines.size() ? static_cast<int>(lines.at(l).size()) : 0);
    };
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up: setCaret(at(line - 1, column)); break;
    case Qt::Key_Down: setCaret(at(line + 1, column)); break;
    case Qt::Key_Left: setCaret(m_caret - 1); break;
    case Qt::Key_Right: setCaret(m_caret + 1); break;
    case Qt::Key_Home: setCaret(control ? 0 : at(line, 0)); break;
    case Qt::Key_End: setCaret(control ? lastCaret() : at(line, INT_MAX)); break;
    case Qt::Key_PageUp: setCaret(at(0, column)); break;
    case Qt::Key_PageDown: setCaret(at(last, column)); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void installFactory() {
    widgets::registerAccessible<PrintSurface, AccessibleSurface>();
    widgets::registerAccessible<PrintedPage, PrintedText>();
}

// The last line gets its line end too: "AB" and "CDE" give 7 characters. characterRect and
// offsetAtPoint count the same way and must change together with this.
QString printedText(const PrintSurface& surface) {
    QString text;
    for (const QString& line : surface.lines()) text += line + QLatin1Char('\n');
    return text;
}

QAccessibleInterface* printedTextInterface(PrintSurface& surface) {
    return QAccessible::queryAccessibleInterface(surface.page());
}

QAccessibleInterface* announcementInterface(PrintSurface& surface) {
    AccessibleSurface* iface = surfaceInterface(surface);
    return iface != nullptr ? iface->m_announcement : nullptr;
}

void linePrinted(PrintSurface& surface, int offset, const QString& lineWithEnd) {
    surface.page()->followPrint();
    if (!QAccessible::isActive()) return;
    QAccessibleTextInsertEvent inserted(surface.page(), offset, lineWithEnd);
    QAccessible::updateAccessibility(&inserted);
}

void printCleared(PrintSurface& surface, const QString& removed) {
    surface.page()->followPrint();
    if (!QAccessible::isActive() || removed.isEmpty()) return;
    QAccessibleTextRemoveEvent gone(surface.page(), 0, removed);
    QAccessible::updateAccessibility(&gone);
}

// A message that comes while no assistive technology is active is dropped, not kept for later.
void announce(PrintSurface& surface, const QString& message) {
    if (!QAccessible::isActive() || message.isEmpty()) return;
    PendingAnnouncement* pending = nullptr;
    for (QObject* child : surface.children())
        if (auto* p = dynamic_cast<PendingAnnouncement*>(child)) pending = p;
    // One queue per surface, made at the first message and used again, so that messages close
    // together are joined.
    if (pending == nullptr) pending = new PendingAnnouncement(&surface);
    pending->add(message);
}

}  // namespace shell::accessible
