#include "shell/help/help_browser.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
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
}

// Qt's own way to a link within the page looks the anchor up by its caret rectangle, and a caret
// of no width has an empty one, which it takes for a missing anchor: the page went to its top.
// A link within the page scrolls its target to the top of the view here, and moves the caret
// there, so that reading goes on where the eye goes. Qt still keeps the history of the visit.
void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
    const int scrolled = verticalScrollBar()->value();
    QTextBrowser::doSetSource(name, type);
    const bool withinThePage = name.hasFragment() && name.adjusted(QUrl::RemoveFragment).isEmpty();
    if (withinThePage && !moveCaretToAnchor(name.fragment())) verticalScrollBar()->setValue(scrolled);
}

bool HelpBrowser::moveCaretToAnchor(const QString& name) {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().anchorNames().contains(name)) continue;
            QTextCursor c(document());
            c.setPosition(it.fragment().position());
            setTextCursor(c);
            // The caret's line at the top of the view, or as near as the end of the page allows.
            verticalScrollBar()->setValue(verticalScrollBar()->value() + cursorRect(c).top());
            return true;
        }
    }
    return false;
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
