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

// The small modal box in which the user answers a self-test. It offers no way out but
// confirming: no title bar, no close box, no Cancel; Escape and close requests are refused.
class GetGuessFrm final : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog afresh (empty entry box), sets its prompt, shows it modally under
    // selfTestPanel and, once the user confirms, writes the entry to GuessText.
    static void ask(QWidget* mainWindow, QWidget* selfTestPanel, const QString& prompt, QString& GuessText);

    // Form_Load: placed under selfTestPanel, the entry box empty. GuessText is written only
    // when the user confirms.
    GetGuessFrm(QWidget* mainWindow, QWidget* selfTestPanel, QString& GuessText);

    QLineEdit* Text1;
    QPushButton* OK;
    QLabel* Label;

    void reject() override;  // Escape and the window manager's close both end up here

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // A key typed into the entry box; setting KeyAscii to 0 swallows it.
    void Text1_KeyPress(int& KeyAscii);
    void OK_Click();
    void confirm();

    QString& m_guessText;
};

}  // namespace practice
