#pragma once
#include <QTextBrowser>

namespace shell {

// The help viewer's page: a text browser that a screen reader reads as a read-only document,
// line by line with the arrow keys and link by link with Tab, as it reads any text it can
// review. Qt gives a text browser only a label's reading, all of it at once. The caret the
// arrow keys move is not drawn, so the page looks as before.
class HelpBrowser final : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    // Puts the caret on the named anchor and scrolls it into view; false when there is none.
    bool moveCaretToAnchor(const QString& name);
};

}  // namespace shell
