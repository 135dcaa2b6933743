#include "filechooser/get_file_frm.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "widgets/colours.h"
#include "widgets/fonts.h"
#include "widgets/own_title_bar.h"
#include "widgets/twips.h"
#include "widgets/window_arithmetic.h"

namespace filechooser {

using widgets::twipsRect;

namespace {

QPointer<GetFileFrm> g_dialog;

int modifierMask(Qt::KeyboardModifiers modifiers) {
    int mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= kShiftMask;
    if (modifiers & Qt::ControlModifier) mask |= kCtrlMask;
    if (modifiers & Qt::AltModifier) mask |= kAltMask;
    if (modifiers & (Qt::MetaModifier | Qt::GroupSwitchModifier)) mask |= kOtherModifierMask;
    return mask;
}

QLabel* makeLabel(const QString& caption, QWidget* buddy, const QRect& geometry, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    // The buddy only makes the access letter show underlined; the moves themselves happen
    // on the key's release (Form_KeyUp), so the label's own shortcut is swallowed.
    // It comes before the caption: setting the caption announces the label's name as it is at
    // that moment, with the '&' still in it while there is no buddy, and a screen reader that
    // takes names from such announcements (AT-SPI from Qt 6.8) would keep that one.
    label->setBuddy(buddy);
    label->setText(caption);
    return label;
}

}  // namespace

GetFileFrm::GetFileFrm(QWidget* parent, WarningBeep* beep)
    : QDialog(parent),
      m_making(std::in_place),
      m_beep(beep ? *beep : m_systemBeep),
      m_drive(m_volumes),
      m_dir(m_volumes),
      m_logic({m_drive, m_dir, m_file, m_types, m_text1, m_fullPath}, *this, m_beep, m_volumes) {
    setFont(widgets::msSansSerif());
    widgets::setBackground(this, widgets::windowSystemColour());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Select a File"));
    setFixedSize(widgets::twips(6975), widgets::twips(3390));

    // Created in tab order, then chained explicitly; labels take no focus.
    Text1 = new NameBox(this);
    Text1->setGeometry(twipsRect(240, 480, 2415, 315));
    File1 = new FileListBox(m_file, this);
    File1->setGeometry(twipsRect(240, 960, 2415, 1590));
    Dir1 = new DirListBox(m_dir, this);
    Dir1->setGeometry(twipsRect(3000, 960, 2265, 1605));
    Drive1 = new DriveListBox(m_drive, this);
    Drive1->setGeometry(twipsRect(3000, 2880, 2295, 315));
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setGeometry(twipsRect(5520, 240, 1215, 375));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setGeometry(twipsRect(5520, 720, 1215, 375));
    Command2->setAutoDefault(false);
    Label1 = new QLabel(this);
    Label1->setTextFormat(Qt::PlainText);  // a folder name such as "<u>x" is shown as it is
    Label1->setGeometry(twipsRect(3000, 600, 75, 195));
    FileTypes = new TypeListBox(m_types, this);
    FileTypes->setGeometry(twipsRect(240, 2880, 2415, 300));
    FullPath = new QLineEdit(this);
    FullPath->setGeometry(twipsRect(5520, 1560, 1215, 375));
    FullPath->setVisible(false);

    Label4 = makeLabel(QStringLiteral("&Directories:"), Dir1, twipsRect(3000, 240, 990, 195), this);
    Label5 = makeLabel(QStringLiteral("Dri&ves:"), Drive1, twipsRect(3000, 2640, 615, 195), this);
    Label2 = makeLabel(QStringLiteral("File &Name:"), Text1, twipsRect(240, 240, 915, 195), this);
    Label3 = makeLabel(QStringLiteral("List Files of &Type:"), FileTypes,
                       twipsRect(240, 2640, 1935, 255), this);
    for (QLabel* label : {Label2, Label3, Label4, Label5}) label->installEventFilter(this);
    // The lists are named as a screen reader would otherwise not name them; the file list has no
    // caption of its own.
    Dir1->setAccessibleName(Label4->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    File1->setAccessibleName(QStringLiteral("Files"));

    QWidget* order[] = {Text1, File1, Dir1, Drive1, Command1, Command2, FileTypes, FullPath};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(Text1, &QLineEdit::textEdited, &m_text1, &TextBox::setText);
    connect(&m_text1, &TextBox::changed, Text1, [this] {
        if (Text1->text() != m_text1.text()) Text1->setText(m_text1.text());
    });
    connect(&m_fullPath, &TextBox::changed, FullPath, [this] { FullPath->setText(m_fullPath.text()); });
    connect(Command1, &QPushButton::clicked, &m_logic, &ChooserLogic::Command1_Click);
    connect(Command2, &QPushButton::clicked, &m_logic, &ChooserLogic::Command2_Click);

    // A close box, and nothing else.
    widgets::offerNeitherMinimiseNorMaximise(*this, true);
    Form_Load();
    m_making.reset();
}

GetFileFrm::~GetFileFrm() {
    // The list widgets refer to the models, which are members and go before the children.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void GetFileFrm::Form_Load() { centre(); }

bool GetFileFrm::event(QEvent* event) {
    // Created hidden, the dialog is centred on its inner size; once framed, on its outer size.
    if (m_centring.due(*this, *event)) centre();
    return QDialog::event(event);
}

void GetFileFrm::centre() {
    using widgets::centredStart;
    using widgets::Halving;
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    m_centring.moveTo(*this, QPoint(centredStart(area.x(), area.width(), outer.width(), Halving::Exact),
                                    centredStart(area.y(), area.height(), outer.height(), Halving::Exact)));
}

void GetFileFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    qApp->installEventFilter(this);
    // A big folder is read with the event loop running, so the user may already close the
    // dialog while it prepares its lists, before the modal loop that showing it starts.
    m_activating = true;
    m_logic.Form_Activate();
    m_activating = false;
    if (m_hideWhenShown) {
        m_hideWhenShown = false;
        QMetaObject::invokeMethod(this, &GetFileFrm::hide, Qt::QueuedConnection);
    }
    if (m_closeWhenShown) {
        m_closeWhenShown = false;
        QMetaObject::invokeMethod(this, &GetFileFrm::close, Qt::QueuedConnection);
    }
    if (isHidden()) return;
    // Said with the dialog's title as it opens: where the user starts typing. A screen reader
    // that takes in the key which opened the dialog only after the dialog has its focus adopts
    // that control without saying it.
    QWidget* start = focusWidget();
    if (start == nullptr) {
        start = nextInFocusChain();
        while (start != this && !(start->isVisible() && start->isEnabled() && (start->focusPolicy() & Qt::TabFocus)))
            start = start->nextInFocusChain();
    }
    QAccessibleInterface* control = start != this ? QAccessible::queryAccessibleInterface(start) : nullptr;
    setAccessibleDescription(control != nullptr ? control->text(QAccessible::Name) : QString());
}

void GetFileFrm::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

void GetFileFrm::closeEvent(QCloseEvent* event) {
    // A folder still being read is left: the dialog goes.
    FolderReads::shared().interrupt();
    if (m_activating) {
        m_closeWhenShown = true;
        event->ignore();
        return;
    }
    // Closing the window is not Cancel: the dialog is thrown away and the next use starts
    // afresh. The caller sees "" either way.
    m_closedByWindow = true;
    event->accept();
}

void GetFileFrm::reject() { m_logic.Command2_Click(); }

bool GetFileFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Shortcut &&
        (watched == Label2 || watched == Label3 || watched == Label4 || watched == Label5))
        return true;
    if (event->type() == QEvent::KeyRelease && watched->isWidgetType()) {
        // A release travels up from the focused control; look at it once, where it starts.
        QWidget* first = focusWidget() ? focusWidget() : this;
        if (watched == first && first->window() == this) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat()) m_logic.Form_KeyUp(key->key(), modifierMask(key->modifiers()));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GetFileFrm::hideForm() {
    if (m_activating) m_hideWhenShown = true;
    else hide();
}

void GetFileFrm::focusControl(FocusTarget target) {
    QWidget* widget = nullptr;
    switch (target) {
    case FocusTarget::Text1: widget = Text1; break;
    case FocusTarget::Dir1: widget = Dir1; break;
    case FocusTarget::FileTypes: widget = FileTypes; break;
    case FocusTarget::Drive1: widget = Drive1; break;
    }
    widget->setFocus(Qt::ShortcutFocusReason);
}

void GetFileFrm::setLabel1Caption(const QString& caption) {
    Label1->setText(caption);
    Label1->adjustSize();
}

int GetFileFrm::label1WidthTwips() const { return widgets::toTwips(Label1->width()); }

QString chooseFile(QWidget* parent, const QString& caption) {
    if (!g_dialog) g_dialog = new GetFileFrm(parent);
    g_dialog->setWindowTitle(caption);
    g_dialog->exec();
    if (!g_dialog) return {};
    if (g_dialog->closedByWindow()) {
        delete g_dialog.data();
        return {};
    }
    return g_dialog->fullPath();
}

GetFileFrm* currentDialog() { return g_dialog.data(); }

}  // namespace filechooser
