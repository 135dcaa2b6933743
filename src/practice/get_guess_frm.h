#pragma once
#include <QDialog>
#include <QPoint>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace practice {

inline const QString kGuessDesignPrompt = QStringLiteral("Enter letter");
// What a screen reader calls the dialog; it has no title to show.
inline const QString kGuessDialogName = QStringLiteral("Self Test Answer");

// Where the letter entry dialog opens: below the Self Test panel, offset by 100 twips right
// and 1500 twips down. The panel's position is in the main window's client area, so the
// client area's screen origin is added to put the dialog under the panel on any screen.
QPoint guessDialogPosition(QPoint panelInClient, QPoint clientOriginOnScreen);

// Where the box drawn inside the main window goes: at the same offset from the panel's top
// left, moved up and left as far as it takes to lie whole within the panel. The designed offset
// puts a window of its own 105 twips below the panel and 60 below the main window's client area,
// which a window of its own may overhang; a box inside the main window would be cut off there.
QPoint guessBoxInPanel(const QRect& panel, QSize box);

// The small modal box in which the user answers a self-test. It offers no way out but
// confirming: no title bar, no close box, no Cancel; Escape and close requests are refused.
class GetGuessFrm final : public QDialog {
    Q_OBJECT
public:
    // A window of its own, or a box drawn inside the main window where the window system does
    // not let a program place its windows (Wayland): it is then modal by taking all input to
    // the main window for itself.
    enum class Form { Window, InsideMainWindow };
    static Form formForThisPlatform();

    // Loads the dialog afresh (empty entry box), sets its prompt, shows it modally under
    // selfTestPanel and, once the user confirms, writes the entry to GuessText.
    static void ask(QWidget* mainWindow, QWidget* selfTestPanel, const QString& prompt, QString& GuessText,
                    Form form = formForThisPlatform());

    // Form_Load: placed under selfTestPanel, the entry box empty. GuessText is written only
    // when the user confirms.
    GetGuessFrm(QWidget* mainWindow, QWidget* selfTestPanel, QString& GuessText, Form form = Form::Window);

    Form form() const { return m_form; }

    QLineEdit* Text1;
    QPushButton* OK;
    QLabel* Label;

    void reject() override;  // Escape and the window manager's close both end up here

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // A key typed into the entry box; setting KeyAscii to 0 swallows it.
    void Text1_KeyPress(int& KeyAscii);
    void OK_Click();
    void confirm();
    // Inside the main window: whether an input event for watched is kept from it.
    bool heldFromMainWindow(QObject* watched, QEvent* e) const;

    QString& m_guessText;
    Form m_form;
};

}  // namespace practice
