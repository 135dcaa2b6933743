#include "shell/help/help_browser.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "widgets/accessible_factory.h"
#include "widgets/read_only_text.h"

namespace shell {

namespace {

class AccessibleHelp final : public QAccessibleWidget, public widgets::ReadOnlyText {
public:
    explicit AccessibleHelp(HelpBrowser* browser) : QAccessibleWidget(browser, QAccessible::EditableText) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        s.focusable = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return all();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Unlike most read-only texts, the page has a caret and a selection, which the reader follows.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        const QTextCursor c = browser()->textCursor();
        if (selectionIndex == 0 && c.hasSelection()) {
            *startOffset = c.selectionStart();
            *endOffset = c.selectionEnd();
        } else {
            *startOffset = *endOffset = 0;
        }
    }
    int selectionCount() const override { return browser()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override {
        QTextCursor c = browser()->textCursor();
        c.clearSelection();
        browser()->setTextCursor(c);
    }
    void setSelection(int, int startOffset, int endOffset) override {
        QTextCursor c = cursorAt(startOffset);
        c.setPosition(clamp(endOffset), QTextCursor::KeepAnchor);
        browser()->setTextCursor(c);
    }
    int cursorPosition() const override { return browser()->textCursor().position(); }
    void setCursorPosition(int position) override { browser()->setTextCursor(cursorAt(position)); }
    using widgets::ReadOnlyText::text;
    // Lines are the lines as laid out on the page, as a sighted reader sees them.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const override {
        if (boundary == QAccessible::CharBoundary || boundary == QAccessible::NoBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
        auto [start, end] = QAccessible::qAccessibleTextBoundaryHelper(cursorAt(offset), boundary);
        // A line runs to the start of the next one, with the line end or blank between them:
        // a screen reader drops the last character of a line as its line end.
        if (boundary == QAccessible::LineBoundary && end < characterCount())
            end = std::max(end, QAccessible::qAccessibleTextBoundaryHelper(cursorAt(end + 1), boundary).first);
        *startOffset = start;
        *endOffset = end;
        return text(start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const override {
        if (boundary == QAccessible::CharBoundary || boundary == QAccessible::NoBoundary)
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset, endOffset);
        int start = 0, end = 0;
        textAtOffset(offset, boundary, &start, &end);
        if (start <= 0) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return textAtOffset(start - 1, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const override {
        if (boundary == QAccessible::CharBoundary || boundary == QAccessible::NoBoundary)
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset, endOffset);
        int start = 0, end = 0;
        textAtOffset(offset, boundary, &start, &end);
        if (end >= characterCount()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return textAtOffset(std::max(end, offset + 1), boundary, startOffset, endOffset);
    }
    QRect characterRect(int offset) const override {
        QRect r = browser()->cursorRect(cursorAt(offset));
        QTextCursor next = cursorAt(offset + 1);
        const QRect after = browser()->cursorRect(next);
        if (after.top() == r.top() && after.left() > r.left()) r.setRight(after.left() - 1);
        return QRect(browser()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return browser()->cursorForPosition(browser()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int startIndex, int) override {
        browser()->setTextCursor(cursorAt(startIndex));
        browser()->ensureCursorVisible();
    }

private:
    HelpBrowser* browser() const { return static_cast<HelpBrowser*>(widget()); }
    QString all() const { return browser()->document()->toPlainText(); }
    QString readOnlyText() const override { return all(); }
    int clamp(int offset) const { return std::clamp(offset, 0, std::max(0, browser()->document()->characterCount() - 1)); }
    QTextCursor cursorAt(int offset) const {
        QTextCursor c(browser()->document());
        c.setPosition(clamp(offset));
        return c;
    }
};

}  // namespace

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    widgets::registerAccessible<HelpBrowser, AccessibleHelp>();
    // The arrow keys move a caret through the lines, which a screen reader follows; it is not
    // drawn, and the page scrolls with it as it scrolled before.
    setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
    setCursorWidth(0);
    // A link within the page moves the caret to where it leads, so that reading goes on there;
    // the page stays scrolled as the link put it.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.fragment().isEmpty()) return;
        QTimer::singleShot(0, this, [this, name = url.fragment()] { moveCaretToAnchor(name); });
    });
}

void HelpBrowser::moveCaretToAnchor(const QString& name) {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().anchorNames().contains(name)) continue;
            const int scrolled = verticalScrollBar()->value();
            QTextCursor c(document());
            c.setPosition(it.fragment().position());
            setTextCursor(c);
            verticalScrollBar()->setValue(scrolled);
            return;
        }
    }
}

// Tab selects the next link, and Enter follows it. A screen reader says a selection as it
// changes: the link's text, then "selected". (Qt sends a changed name or description without the
// text itself, which the reader cannot say; a selection it reads afresh.)
bool HelpBrowser::focusNextPrevChild(bool next) {
    const bool moved = QTextBrowser::focusNextPrevChild(next);
    if (QAccessible::isActive() && hasFocus()) {
        const QTextCursor c = textCursor();
        QAccessibleTextSelectionEvent selected(this, c.selectionStart(), c.selectionEnd());
        selected.setCursorPosition(c.position());
        QAccessible::updateAccessibility(&selected);
    }
    return moved;
}

}  // namespace shell
