#pragma once
#include <QAccessibleTextInterface>
#include <QString>
#include <algorithm>

namespace widgets {

// The text interface of an accessible object that a screen reader may read but not edit: one run
// without attributes over the whole text (a reader splits what it says at runs), and unless the
// object overrides them, no caret and no selection of its own. The object gives the text;
// places on screen are its own.
class ReadOnlyText : public QAccessibleTextInterface {
public:
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString t = readOnlyText();
        const int size = static_cast<int>(t.size());
        startOffset = std::clamp(startOffset, 0, size);
        endOffset = endOffset < 0 ? size : std::clamp(endOffset, startOffset, size);
        return t.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(readOnlyText().size()); }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

protected:
    virtual QString readOnlyText() const = 0;
};

}  // namespace widgets
