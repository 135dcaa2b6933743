#pragma once
#include <QPointer>
#include <QString>

class QTextBrowser;
class QWidget;

namespace shell {

// The commands of the help interface that the program sends.
constexpr int kHelpQuit = 2;      // this program no longer needs the help file
constexpr int kHelpContents = 3;  // open the file if need be and show its contents

// The help viewer: shows a help file on request. Like any separate viewer, it reports
// its own troubles (a missing file, say) to the user and returns nothing.
struct HelpViewer {
    virtual ~HelpViewer() = default;
    virtual void help(QWidget* owner, const QString& helpFile, int command, unsigned long data) = 0;
};

// The program's own viewer: one small modeless window with a text browser that shows an
// HTML help file. Contents opens it, or raises it, at the top of the file; Quit closes it.
class BrowserHelpViewer final : public HelpViewer {
public:
    ~BrowserHelpViewer() override;
    void help(QWidget* owner, const QString& helpFile, int command, unsigned long data) override;

    // The viewer's window while it is open, for the program's tests.
    QWidget* window() const;
    QTextBrowser* browser() const;

private:
    void showContents(QWidget* owner, const QString& helpFile);

    QPointer<QWidget> m_window;
    QPointer<QTextBrowser> m_browser;
};

}  // namespace shell
