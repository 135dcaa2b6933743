#include "practice/get_guess_frm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "widgets/colours.h"
#include "widgets/fonts.h"
#include "widgets/twips.h"

namespace practice {

namespace {

constexpr int kEnterKey = 13;
constexpr int kMaxEntryLength = 5;
const QColor kLabelBackground{192, 192, 192};

}  // namespace

QPoint guessDialogPosition(QPoint panelInClient, QPoint clientOriginOnScreen) {
    using widgets::twips;
    return clientOriginOnScreen + panelInClient + QPoint(twips(100), twips(1500));
}

void GetGuessFrm::ask(QWidget* mainWindow, QWidget* selfTestPanel, const QString& prompt, QString& GuessText) {
    GetGuessFrm dialog(mainWindow, selfTestPanel, GuessText);
    dialog.Label->setText(prompt);
    dialog.exec();
    // Not every window system hands activation back to the owner of a closed modal dialog;
    // the user carries on in the main window with the keyboard.
    if (mainWindow != nullptr) mainWindow->activateWindow();
}

GetGuessFrm::GetGuessFrm(QWidget* mainWindow, QWidget* selfTestPanel, QString& GuessText)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint), m_guessText(GuessText) {
    using widgets::twips;
    using widgets::twipsRect;
    // CustomizeWindowHint without a title or button hint leaves only the thin fixed border.
    setFixedSize(twips(4140), twips(765));
    setFont(widgets::msSansSerif());

    Label = new QLabel(kGuessDesignPrompt, this);
    Label->setTextFormat(Qt::PlainText);
    Label->setObjectName(QStringLiteral("Label"));
    Label->setGeometry(twipsRect(75, 60, 2700, 270));
    Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    widgets::setBackground(Label, kLabelBackground);

    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setGeometry(twipsRect(3270, 210, 420, 360));
    connect(OK, &QPushButton::clicked, this, &GetGuessFrm::OK_Click);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(90, 300, 1215, 360));
    Text1->setFont(widgets::designFont(QStringLiteral("Courier New"), 9.75));
    Text1->setMaxLength(kMaxEntryLength);
    Text1->installEventFilter(this);

    setTabOrder(OK, Text1);

    // A screen reader names the box by its purpose and the entry by the prompt.
    setAccessibleName(kGuessDialogName);
    Label->setBuddy(Text1);

    if (selfTestPanel != nullptr) {
        const QWidget* client = selfTestPanel->parentWidget();
        const QPoint panelInClient = selfTestPanel->pos();
        const QPoint clientOrigin = client != nullptr ? client->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
        move(guessDialogPosition(panelInClient, clientOrigin));
    }
    Text1->setText(QString());
    Text1->setFocus();
}

void GetGuessFrm::reject() {
    // Deliberately nothing: the self-tests always need an answer.
}

bool GetGuessFrm::event(QEvent* e) {
    // Form_Activate: back in the dialog, the user types straight into the entry box.
    if (e->type() == QEvent::WindowActivate) Text1->setFocus(Qt::ActiveWindowFocusReason);
    return QDialog::event(e);
}

bool GetGuessFrm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Text1 && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        int KeyAscii = enter ? kEnterKey : (key->text().isEmpty() ? 0 : key->text().at(0).unicode());
        if (KeyAscii != 0) {
            Text1_KeyPress(KeyAscii);
            if (KeyAscii == 0) return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void GetGuessFrm::Text1_KeyPress(int& KeyAscii) {
    // Enter is swallowed once it has confirmed, so it never also presses the default button.
    if (KeyAscii == kEnterKey) {
        KeyAscii = 0;
        confirm();
    }
}

void GetGuessFrm::OK_Click() { confirm(); }

void GetGuessFrm::confirm() {
    m_guessText = Text1->text();
    accept();
}

}  // namespace practice
