#include "practice/get_guess_frm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "platform/window_frame.h"

#include "widgets/colours.h"
#include "widgets/fonts.h"
#include "widgets/twips.h"

namespace practice {

namespace {

constexpr int kEnterKey = 13;
constexpr int kMaxEntryLength = 5;
const QColor kLabelBackground = widgets::kLightGrey;

}  // namespace

QPoint guessDialogPosition(QPoint panelInClient, QPoint clientOriginOnScreen) {
    using widgets::twips;
    return clientOriginOnScreen + panelInClient + QPoint(twips(100), twips(1500));
}

QPoint guessBoxInPanel(const QRect& panel, QSize box) {
    const QPoint designed = guessDialogPosition(panel.topLeft(), QPoint(0, 0));
    return {std::max(panel.left(), std::min(designed.x(), panel.x() + panel.width() - box.width())),
            std::max(panel.top(), std::min(designed.y(), panel.y() + panel.height() - box.height()))};
}

GetGuessFrm::Form GetGuessFrm::formForThisPlatform() {
    // A Wayland compositor puts a top-level window wherever it likes, and gives it a title bar.
    return platform::onWayland() ? Form::InsideMainWindow : Form::Window;
}

void GetGuessFrm::ask(QWidget* mainWindow, QWidget* selfTestPanel, const QString& prompt, QString& GuessText,
                      Form form) {
    if (mainWindow == nullptr) form = Form::Window;
    GetGuessFrm dialog(mainWindow, selfTestPanel, GuessText, form);
    dialog.Label->setText(prompt);
    // Said with the dialog's name as it opens. A screen reader that takes in the key which opened
    // the dialog only after the dialog has its focus adopts the entry without saying it, and the
    // user would hear no prompt at all.
    dialog.setAccessibleDescription(prompt);
    dialog.exec();
    // Not every window system hands activation back to the owner of a closed modal dialog;
    // the user carries on in the main window with the keyboard.
    if (mainWindow != nullptr) mainWindow->activateWindow();
}

GetGuessFrm::GetGuessFrm(QWidget* mainWindow, QWidget* selfTestPanel, QString& GuessText, Form form)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint),
      m_guessText(GuessText),
      m_form(mainWindow != nullptr ? form : Form::Window) {
    using widgets::twips;
    using widgets::twipsRect;
    // CustomizeWindowHint without a title or button hint leaves only the thin fixed border.
    if (m_form == Form::InsideMainWindow) {
        setWindowFlags(Qt::Widget);
        // Its own background and border, since no window system draws them here.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
        setPalette(p);
    }
    setFixedSize(twips(4140), twips(765));
    if (m_form == Form::Window) platform::keepNormalState(*this);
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
        if (m_form == Form::InsideMainWindow) {
            const QPoint panelInMain = selfTestPanel->mapTo(mainWindow, QPoint(0, 0));
            move(guessBoxInPanel(QRect(panelInMain, selfTestPanel->size()), size()));
        } else {
            move(guessDialogPosition(selfTestPanel->pos(),
                                     client != nullptr ? client->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0)));
        }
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

void GetGuessFrm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_form != Form::InsideMainWindow || e->spontaneous()) return;
    raise();
    qApp->installEventFilter(this);
    // Showing hands the focus to the main window's focus widget; the answer goes in the box.
    Text1->setFocus(Qt::ActiveWindowFocusReason);
    QTimer::singleShot(0, Text1, [this] { Text1->setFocus(Qt::ActiveWindowFocusReason); });
}

void GetGuessFrm::hideEvent(QHideEvent* e) {
    if (m_form == Form::InsideMainWindow && !e->spontaneous()) qApp->removeEventFilter(this);
    QDialog::hideEvent(e);
}

void GetGuessFrm::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    if (m_form != Form::InsideMainWindow) return;
    QPainter p(this);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool GetGuessFrm::focusNextPrevChild(bool next) {
    if (m_form != Form::InsideMainWindow) return QDialog::focusNextPrevChild(next);
    // Tab stays inside the box: the main window's controls are not to be reached from here.
    QWidget* to = focusWidget() == Text1 ? static_cast<QWidget*>(OK) : Text1;
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool GetGuessFrm::heldFromMainWindow(QObject* watched, QEvent* e) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != parentWidget()->window()) return false;
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        // Alt would open the main window's menus or press its buttons' access keys.
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Alt || (key->modifiers() & Qt::AltModifier)) return true;
        return widget != this && !isAncestorOf(widget);
    }
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return widget != this && !isAncestorOf(widget);
    case QEvent::Close:
        return widget->isWindow();
    default:
        return false;
    }
}

bool GetGuessFrm::eventFilter(QObject* watched, QEvent* e) {
    if (m_form == Form::InsideMainWindow) {
        if (heldFromMainWindow(watched, e)) {
            // As a modal window would: the main window takes nothing, not even a close request.
            e->ignore();
            return true;
        }
        // A click elsewhere in the main window gives that control the focus before any filter
        // sees the click: the focus goes back to the box.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (e->type() == QEvent::FocusIn && widget != nullptr && widget->window() == parentWidget()->window() &&
            widget != this && !isAncestorOf(widget))
            QTimer::singleShot(0, Text1, [this] { Text1->setFocus(Qt::OtherFocusReason); });
    }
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
